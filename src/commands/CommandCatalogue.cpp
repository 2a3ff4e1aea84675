// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/CommandCatalogue.h"

namespace {

const unsigned A1 = 1u << 0, A2 = 1u << 1, A3 = 1u << 2;

const std::vector<CatalogueEntry> kEntries = {
    // clang-format off
    {"itmLogin", "LOGiN", 0, "LoginCLick", nullptr},
    {"itmLogoff", "LOGOFF", 0, "LogoffClick", nullptr},
    {"itmAddUser", "Add User", 1, "itmAddUserClick", "SITE ADDUSER ", "Add NEW User",
     {{"Username to add?"}, {"Password for ", 1, "?"}, {"IP(s) for ", 1, "?"}}, A1 | A2, 2},
    {"itmDeleteUser", "Delete User", 1, "itmDeleteUserClick", "SITE DELUSER ", "Delete User",
     {{"User to delete:"}}, A1},
    {"itmAddIP", "Add IP", 1, "itmAddIPClick", "SITE ADDIP ", "Add IP", {{"User and IP:"}}, A1},
    {"itmDeleteIP", "Delete IP", 1, "itmDeleteIPClick", "SITE DELIP ", "Delete IP", {{"User and IP#:"}}, A1},
    {"itmTakeCredits", "Take Credits", 1, "itmTakeCreditsClick", "SITE TAKE ", "Take Credits",
     {{"From User:"}, {"Take how many MB from ", 1}}, A1 | A2, 0, 2},
    {"itmGiveCredits", "Give Credits", 1, "itmGiveCreditsClick", "SITE GIVE ", "Give Credits",
     {{"From User:"}, {"Give ", 1, " how many MB?"}}, A1 | A2, 0, 2},
    {"itmKickUser", "Kick User", 1, "itmKickUserClick", "SITE KICK ", "Kick User", {{"User to kick?"}}, A1},
    {"itmGroupInfo", "Group Info", 2, "itmGroupInfoClick", "SITE GINFO ", "Group Description",
     {{"Show description for which Group?"}}, A1},
    {"itmAddGroup", "Add Group", 2, "itmAddGroupClick", "SITE GRPADD ", "Add Group",
     {{"Short name of group?"}, {"Description/Longname for ", 1, ":"}}, A1 | A2},
    {"itmDeleteGroup", "Delete Group", 2, "itmDeleteGroupClick", "SITE GRPDEL ", "Delete Group",
     {{"Group to delete?"}}, A1},
    {"itmChangeGroupInfo", "Change Group Info", 2, "itmChangeGroupInfoClick", "SITE GRPNFO ", "Group Description",
     {{"Change group info for which group?"}, {"New description for ", 1, ":"}}, A1 | A2},
    {"itmMaxOnlineUsers", "Max Online Users", 2, "itmMaxOnlineUsersClick", "SITE GRPLOG ", "MAX Logins",
     {{"Change max logins for which group?"}, {"How many users can be online from ", 1, " at once?"}}, A1 | A2},
    {"itmKillPID", "Kill PID", 1, "itmKillPIDClick", "SITE KILL ", "Kill PID", {{"PID to kill?"}}, A1},
    {"itmWeektopUlers", "Weektop UL'ers", 3, "WeektopUL", "SITE WKUP"},
    {"itmWeektopDLers", "Weektop DL'ers", 3, "WeektopDL", "SITE WKDN"},
    {"itmWeektopGroupUL", "Weektop Group UL's", 3, "WeektopGrpUL", "SITE GPWK"},
    {"itmWeektopGroupDL", "Weektop Group DL's", 3, "WeektopGrpDL", "SITE GPWD"},
    {"itmAlltimeULers", "Alltime UL'ers", 3, "AlltimeUL", "SITE ALUP"},
    {"itmAlltimeDLers", "Alltime DL'ers", 3, "AlltimeDL", "SITE ALDN"},
    {"itmAlltimeGroupUL", "Alltime Group UL's", 3, "AlltimeGrpUL", "SITE GPAL"},
    {"itmAlltimeGroupDL", "Alltime Group DL's", 3, "AlltimeGrpDL", "SITE GPAD"},
    {"itmMonthTopULers", "Month Top UL'ers", 3, "MonthTopUL", "SITE MONTHUP"},
    {"itmMonthTopDLers", "Month Top DL'ers", 3, "MonthTopDL", "SITE MONTHDN"},
    {"itmWelcome", "Welcome Message", 3, "ShowWelcome", "SITE WELCOME"},
    {"itmSiteRules", "Site Rules", 3, "SiteRules", "SITE RULES"},
    {"itmChangeGroup", "Change Group", 1, "itmChangeGroupClick", "SITE CHGRP ", "Change Group",
     {{"Change group for which user?"}, {"Put ", 1, " in which group now?"}}, A1 | A2},
    {"itmListUsersCompact", "List Users (compact)", 1, "itmListUsersCompactClick", "SITE USER"},
    {"itmListUsersDetailed", "List Users (detailed)", 1, "itmListUsersDetailedClick", "SITE USERS"},
    {"itmDisplayNukes", "Display Nukes", 3, "DisplayNukes", "SITE NUKES"},
    {"itmDisplayUnnukes", "Display UnNukes", 3, "DisplayUnNukes", "SITE UNNUKES"},
    {"itmSearchDupe", "Search Dupe Database", 3, "SearchDupe", "SITE DUPE ", "Dupe", {{"Dupe to search for"}}, A1},
    {"itmDisplayLocal", "Display Local Time", 3, "DisplayLocalTime", "SITE TIME"},
    {"itmDisplayNewDIRs", "Display new DIR's", 3, "DisplayNewDirs", "SITE NEW"},
    {"itmWhosOnline", "Who's Online (compact)", 3, "Who", "SITE WHO"},
    {"itmLastUsersOnline", "Last Users Online", 3, "LastUsersOnline", "SITE LASTON"},
    {"itmSearchForDIR", "Search for DIR", 3, "SearchForDir", "SITE SEARCH ", "Directory",
     {{"Directory to search for"}}, A1},
    {"itmWhosOnlineDetailed", "Who's Online (detailed)", 3, "WhoDetailed", "SITE SWHO"},
    {"itmLoginLog", "Login Log", 4, "LoginLog", "SITE LOGINS"},
    {"itmSyslogLog", "Syslog Log", 4, "Syslog", "SITE UCHANGES"},
    {"itmPurgeDeletedUsers", "Purge deleted Users", 4, "PurgeUsers", "SITE PURGE"},
    {"itmShowUser", "Show User", 1, "itmShowUserClick", "SITE USER ", "Show User Details", {{"User to view?"}}, A1},
    {"itmChangeSettings", "Change Settings", 1, "itmChangeSettingsClick", "SITE CHANGE ", "Change User Settings",
     {{"Change settings for which User?"}, {"Change which setting for ", 1, "?"}, {"Change ", 2, " to?"}},
     A1 | A2 | A3},
    // clang-format on
};

const std::vector<const char*> kCategories = {"Connection", "User Management", "Group Management",
                                              "Information", "Zefrun Only"};

std::vector<CatalogueGroup> firstStartGroups() {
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
    CatalogueGroup all{"All Commands", aotSmallIcon, {}};
    for (const auto& group : groups)
        all.items.insert(all.items.end(), group.items.begin(), group.items.end());
    groups.push_back(all);
    return groups;
}

} // namespace

const std::vector<CatalogueEntry>& CatalogueEntries() {
    return kEntries;
}

const std::vector<const char*>& CatalogueCategories() {
    return kCategories;
}

const std::vector<CatalogueGroup>& FirstStartGroups() {
    static const std::vector<CatalogueGroup> groups = firstStartGroups();
    return groups;
}
