// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/CommandCatalogue.h"

namespace {

// Categories, in the store's order.
enum : int { kConnection, kUserManagement, kGroupManagement, kInformation, kZefrunOnly };
// Required answers.
const unsigned A1 = 1u << 0, A2 = 1u << 1, A3 = 1u << 2;

// Each fixedText ends in a space exactly where answers follow: "SITE USER " takes a name, while
// "SITE USER" is a whole command. A prompt may refer back only to an earlier answer: with "joe"
// and "ratio" given, {"Change ", 2, " to?"} reads "Change ratio to?". A1 | A2 is 3, so itmAddUser
// may leave its third answer, the IPs, empty; itmChangeSettings needs 7, all three. Designated
// initialisers must keep the order of the struct's fields. "SITE ADDUSER " and its secret second
// word stand in EchoMask.cpp too, so a change to either belongs in both places.
const std::vector<CatalogueEntry> kEntries = {
    // clang-format off
    {.name = "itmLogin", .caption = "LOGiN", .category = kConnection},
    {.name = "itmLogoff", .caption = "LOGOFF", .category = kConnection},
    {.name = "itmAddUser", .caption = "Add User", .category = kUserManagement, .fixedText = "SITE ADDUSER ",
     .title = "Add NEW User",
     .prompts = {{"Username to add?"}, {"Password for ", 1, "?"}, {"IP(s) for ", 1, "?"}},
     .required = A1 | A2, .maskedAnswer = 2},
    {.name = "itmDeleteUser", .caption = "Delete User", .category = kUserManagement,
     .fixedText = "SITE DELUSER ", .title = "Delete User", .prompts = {{"User to delete:"}}, .required = A1},
    {.name = "itmAddIP", .caption = "Add IP", .category = kUserManagement, .fixedText = "SITE ADDIP ",
     .title = "Add IP", .prompts = {{"User and IP:"}}, .required = A1},
    {.name = "itmDeleteIP", .caption = "Delete IP", .category = kUserManagement, .fixedText = "SITE DELIP ",
     .title = "Delete IP", .prompts = {{"User and IP#:"}}, .required = A1},
    {.name = "itmTakeCredits", .caption = "Take Credits", .category = kUserManagement,
     .fixedText = "SITE TAKE ", .title = "Take Credits",
     .prompts = {{"From User:"}, {"Take how many MB from ", 1}}, .required = A1 | A2, .creditAnswer = 2},
    {.name = "itmGiveCredits", .caption = "Give Credits", .category = kUserManagement,
     .fixedText = "SITE GIVE ", .title = "Give Credits",
     .prompts = {{"From User:"}, {"Give ", 1, " how many MB?"}}, .required = A1 | A2, .creditAnswer = 2},
    {.name = "itmKickUser", .caption = "Kick User", .category = kUserManagement, .fixedText = "SITE KICK ",
     .title = "Kick User", .prompts = {{"User to kick?"}}, .required = A1},
    {.name = "itmGroupInfo", .caption = "Group Info", .category = kGroupManagement,
     .fixedText = "SITE GINFO ", .title = "Group Description",
     .prompts = {{"Show description for which Group?"}}, .required = A1},
    {.name = "itmAddGroup", .caption = "Add Group", .category = kGroupManagement, .fixedText = "SITE GRPADD ",
     .title = "Add Group", .prompts = {{"Short name of group?"}, {"Description/Longname for ", 1, ":"}},
     .required = A1 | A2},
    {.name = "itmDeleteGroup", .caption = "Delete Group", .category = kGroupManagement,
     .fixedText = "SITE GRPDEL ", .title = "Delete Group", .prompts = {{"Group to delete?"}}, .required = A1},
    {.name = "itmChangeGroupInfo", .caption = "Change Group Info", .category = kGroupManagement,
     .fixedText = "SITE GRPNFO ", .title = "Group Description",
     .prompts = {{"Change group info for which group?"}, {"New description for ", 1, ":"}},
     .required = A1 | A2},
    {.name = "itmMaxOnlineUsers", .caption = "Max Online Users", .category = kGroupManagement,
     .fixedText = "SITE GRPLOG ", .title = "MAX Logins",
     .prompts = {{"Change max logins for which group?"},
                 {"How many users can be online from ", 1, " at once?"}},
     .required = A1 | A2},
    {.name = "itmKillPID", .caption = "Kill PID", .category = kUserManagement, .fixedText = "SITE KILL ",
     .title = "Kill PID", .prompts = {{"PID to kill?"}}, .required = A1},
    {.name = "itmWeektopUlers", .caption = "Weektop UL'ers", .category = kInformation,
     .fixedText = "SITE WKUP"},
    {.name = "itmWeektopDLers", .caption = "Weektop DL'ers", .category = kInformation,
     .fixedText = "SITE WKDN"},
    {.name = "itmWeektopGroupUL", .caption = "Weektop Group UL's", .category = kInformation,
     .fixedText = "SITE GPWK"},
    {.name = "itmWeektopGroupDL", .caption = "Weektop Group DL's", .category = kInformation,
     .fixedText = "SITE GPWD"},
    {.name = "itmAlltimeULers", .caption = "Alltime UL'ers", .category = kInformation,
     .fixedText = "SITE ALUP"},
    {.name = "itmAlltimeDLers", .caption = "Alltime DL'ers", .category = kInformation,
     .fixedText = "SITE ALDN"},
    {.name = "itmAlltimeGroupUL", .caption = "Alltime Group UL's", .category = kInformation,
     .fixedText = "SITE GPAL"},
    {.name = "itmAlltimeGroupDL", .caption = "Alltime Group DL's", .category = kInformation,
     .fixedText = "SITE GPAD"},
    {.name = "itmMonthTopULers", .caption = "Month Top UL'ers", .category = kInformation,
     .fixedText = "SITE MONTHUP"},
    {.name = "itmMonthTopDLers", .caption = "Month Top DL'ers", .category = kInformation,
     .fixedText = "SITE MONTHDN"},
    {.name = "itmWelcome", .caption = "Welcome Message", .category = kInformation,
     .fixedText = "SITE WELCOME"},
    {.name = "itmSiteRules", .caption = "Site Rules", .category = kInformation, .fixedText = "SITE RULES"},
    {.name = "itmChangeGroup", .caption = "Change Group", .category = kUserManagement,
     .fixedText = "SITE CHGRP ", .title = "Change Group",
     .prompts = {{"Change group for which user?"}, {"Put ", 1, " in which group now?"}}, .required = A1 | A2},
    {.name = "itmListUsersCompact", .caption = "List Users (compact)", .category = kUserManagement,
     .fixedText = "SITE USER"},
    {.name = "itmListUsersDetailed", .caption = "List Users (detailed)", .category = kUserManagement,
     .fixedText = "SITE USERS"},
    {.name = "itmDisplayNukes", .caption = "Display Nukes", .category = kInformation,
     .fixedText = "SITE NUKES"},
    {.name = "itmDisplayUnnukes", .caption = "Display UnNukes", .category = kInformation,
     .fixedText = "SITE UNNUKES"},
    {.name = "itmSearchDupe", .caption = "Search Dupe Database", .category = kInformation,
     .fixedText = "SITE DUPE ", .title = "Dupe", .prompts = {{"Dupe to search for"}}, .required = A1},
    {.name = "itmDisplayLocal", .caption = "Display Local Time", .category = kInformation,
     .fixedText = "SITE TIME"},
    {.name = "itmDisplayNewDIRs", .caption = "Display new DIR's", .category = kInformation,
     .fixedText = "SITE NEW"},
    {.name = "itmWhosOnline", .caption = "Who's Online (compact)", .category = kInformation,
     .fixedText = "SITE WHO"},
    {.name = "itmLastUsersOnline", .caption = "Last Users Online", .category = kInformation,
     .fixedText = "SITE LASTON"},
    {.name = "itmSearchForDIR", .caption = "Search for DIR", .category = kInformation,
     .fixedText = "SITE SEARCH ", .title = "Directory", .prompts = {{"Directory to search for"}},
     .required = A1},
    {.name = "itmWhosOnlineDetailed", .caption = "Who's Online (detailed)", .category = kInformation,
     .fixedText = "SITE SWHO"},
    {.name = "itmLoginLog", .caption = "Login Log", .category = kZefrunOnly, .fixedText = "SITE LOGINS"},
    {.name = "itmSyslogLog", .caption = "Syslog Log", .category = kZefrunOnly, .fixedText = "SITE UCHANGES"},
    {.name = "itmPurgeDeletedUsers", .caption = "Purge deleted Users", .category = kZefrunOnly,
     .fixedText = "SITE PURGE"},
    {.name = "itmShowUser", .caption = "Show User", .category = kUserManagement, .fixedText = "SITE USER ",
     .title = "Show User Details", .prompts = {{"User to view?"}}, .required = A1},
    {.name = "itmChangeSettings", .caption = "Change Settings", .category = kUserManagement,
     .fixedText = "SITE CHANGE ", .title = "Change User Settings",
     .prompts = {{"Change settings for which User?"}, {"Change which setting for ", 1, "?"},
                 {"Change ", 2, " to?"}},
     .required = A1 | A2 | A3},
    // clang-format on
};

// Indexed by the category numbers of the enum above, so both must keep the same order and length:
// kConnection is 0 and gives "Connection", kZefrunOnly is 4 and gives "Zefrun Only". The compiler
// does not compare the two lists; a name inserted in the middle here without its enumerator would
// shift the heading of every category after it.
const std::vector<const char*> kCategories = {"Connection", "User Management", "Group Management",
                                              "Information", "Zefrun Only"};

// Builds the groups from lists written out by hand and does not consult kEntries or its category
// fields. A command therefore appears in a first-start group only when its name is listed here,
// and a new row in the catalogue needs its name added as well. The names are plain strings that
// the compiler cannot check against the rows, so a renamed row must be renamed here too.
std::vector<CatalogueGroup> firstStartGroups() {
    // The order within a group is the order on these lines, not that of the catalogue: itmKillPID
    // follows itmKickUser here, although group management rows stand between them in kEntries. The
    // strings are literals and live as long as the program, so copying a group copies pointers
    // that stay valid.
    std::vector<CatalogueGroup> groups = {
        {"Connection", aotLargeIcon, {"itmLogin", "itmLogoff"}},
        {"User Management",
         aotSmallIcon,
         {"itmAddUser", "itmDeleteUser", "itmAddIP", "itmDeleteIP", "itmTakeCredits", "itmGiveCredits",
          "itmKickUser", "itmKillPID", "itmChangeGroup", "itmListUsersCompact", "itmListUsersDetailed",
          "itmShowUser"}},
        {"Group Management",
         aotSmallIcon,
         {"itmGroupInfo", "itmAddGroup", "itmDeleteGroup", "itmChangeGroupInfo", "itmMaxOnlineUsers"}},
        {"Information", aotSmallIcon, {"itmWeektopUlers",    "itmWeektopDLers",   "itmWeektopGroupUL",
                                       "itmWeektopGroupDL",  "itmAlltimeULers",   "itmAlltimeDLers",
                                       "itmAlltimeGroupUL",  "itmAlltimeGroupDL", "itmMonthTopULers",
                                       "itmMonthTopDLers",   "itmWelcome",        "itmSiteRules",
                                       "itmDisplayNukes",    "itmDisplayUnnukes", "itmSearchDupe",
                                       "itmDisplayLocal",    "itmDisplayNewDIRs", "itmWhosOnline",
                                       "itmLastUsersOnline", "itmSearchForDIR",   "itmWhosOnlineDetailed"}},
        {"Zefrun Only", aotSmallIcon, {"itmLoginLog", "itmSyslogLog", "itmPurgeDeletedUsers"}},
    };
    // Starts with no items and is kept outside groups while it is filled. Were it already an
    // element, the loop below would reach it too and insert its own items into itself.
    CatalogueGroup all{"All Commands", aotSmallIcon, {}};
    // Appends group after group, so the combined list keeps the order of the bar: the 2 connection
    // items, then 12, 5, 21 and 3 more, 43 names in all. Nothing removes duplicates; a name listed
    // in two groups would appear twice here.
    for (const auto& group : groups)
        all.items.insert(all.items.end(), group.items.begin(), group.items.end());
    // Added after the loop has ended, because push_back may move the vector's elements and would
    // leave the loop's iterators dangling. This also makes it the last group, as the header
    // promises.
    groups.push_back(all);
    return groups;
}

} // namespace

// Hands out the one shared table, not a copy, so references and pointers to its rows stay valid
// while the program runs. The table is filled during static initialisation; an initialiser of a
// global in another source file must not rely on it being ready.
const std::vector<CatalogueEntry>& CatalogueEntries() {
    return kEntries;
}

// The position in this list is the category number held in CatalogueEntry, so a caller can index
// it directly with entry.category. The same rule about static initialisation applies as for the
// entries.
const std::vector<const char*>& CatalogueCategories() {
    return kCategories;
}

// Gives read-only access to the groups; a caller that wants to rearrange them has to work on its
// own copy. That keeps the first-start arrangement the same however often it is asked for.
const std::vector<CatalogueGroup>& FirstStartGroups() {
    // Built on the first call and kept from then on. The language guarantees a single construction
    // even when two threads arrive together, and since only literals go into it, it does not
    // depend on kEntries having been initialised.
    static const std::vector<CatalogueGroup> groups = firstStartGroups();
    return groups;
}
