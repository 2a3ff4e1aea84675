// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/aprstore.h"

#include "persistence/IniFile.h"
#include "persistence/SettingsRebuild.h"
#include "persistence/SettingsWalk.h"
#include "platform/dialogs/Application.h"
#include "platform/registry/RegIniFile.h"
#include "platform/streaming/ClassInfo.h"
#include "platform/streaming/Component.h"
#include "platform/streaming/ComponentReader.h"
#include "platform/streaming/ComponentWriter.h"
#include "platform/streaming/PropertyAccess.h"
#include "platform/system/Exception.h"
#include "platform/system/Win1252.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <map>
#include <optional>
#include <unordered_map>

namespace {

// Counted in bytes. splitEntry applies it to the value alone, Restore to the text after the
// component's dot, with the property name and "=" included.
constexpr size_t kMaxValue = 255;

// Only the last extension goes: "my.tool.exe" gives "my.tool". The default registry key, INI file
// and side file names are all built on it, so a renamed program looks for its settings under other
// names.
std::string programName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLocal8Bit().toStdString();
}

// Takes off spaces only; tabs stay. A string of nothing but spaces becomes empty, which Restore
// treats as a line without a component.
std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The owner's component of that name (letter case ignored), else the owner itself by
// its exact name.
QObject* componentNamed(QObject* owner, const std::string& name) {
    if (QObject* c = FindComponent(owner, name)) return c;
    return ComponentName(owner) == name ? owner : nullptr;
}

// componentNamed for every name a save asks about, with the owner's components gathered
// once: asking FindComponent would walk all of them for each component rendered and each
// header read.
class ComponentIndex {
public:
    // The index is a snapshot that holds plain pointers, so it must not outlive a change to the
    // owner's components. Save builds it as a local, after OnBeforeSave has run.
    explicit ComponentIndex(QObject* owner) : owner_(owner) {
        // The first of a name wins, as FindComponent finds it.
        for (QObject* c : OwnedComponents(owner)) {
            const QString fold = c->objectName().toCaseFolded();
            // QHash::insert replaces the value of a key it already has, so without this test the
            // last component of a name would win.
            if (!byName_.contains(fold)) byName_.insert(fold, c);
        }
    }
    // The two lookups differ in strictness: an owned component is found under its folded name, the
    // owner only under its exact one. Null when neither fits.
    QObject* named(const std::string& name) const {
        if (QObject* c = byName_.value(fromBytes(name).toCaseFolded())) return c;
        return ComponentName(owner_) == name ? owner_ : nullptr;
    }

private:
    QObject* owner_;
    QHash<QString, QObject*> byName_;
};

// Prefers the class name from the streaming layer and falls back on Qt's when that is empty. The
// result is both the default section name and the class handed to RebuildComponentText, so a
// change here also moves where settings are looked up.
std::string classNameOf(const QObject* obj) {
    const std::string described = ComponentClassName(obj);
    return described.empty() ? std::string(obj->metaObject()->className()) : described;
}

// "frmMain.X.": the names of the component and its owners, outermost first.
std::string blockPrefix(const QObject* component) {
    std::string prefix;
    // Each pass puts one more name in front: for X owned by frmMain, first "X.", then
    // "frmMain.X.". The loop ends at an object without an owner, and that object's own name is not
    // included.
    for (const QObject* c = component; ComponentOwner(c); c = ComponentOwner(c))
        prefix = ComponentName(c) + "." + prefix;
    return prefix;
}

// A name=value list built line by line: an empty value removes the line of that name,
// a known name (letter case ignored) is replaced in place, a new one appended.
class PairList {
public:
    // Traced: "A=1", "B=2", "a=3" leaves A=3, B=2, with the first spelling and place of A kept. A
    // following "A=" empties slot 0, and a later "A=4" then comes after B.
    void merge(const std::string& name, const std::string& value) {
        const std::string key = QByteArray::fromStdString(name).toLower().toStdString();
        auto known = index_.find(key);
        if (known == index_.end()) {
            if (value.empty()) return;
            index_.emplace(key, pairs_.size());
            pairs_.emplace_back(std::pair{name, value});
        } else if (value.empty()) {
            // The slot is emptied and not erased, because index_ holds positions: erasing would
            // shift the later pairs and leave their indexes wrong.
            pairs_[known->second].reset();
            index_.erase(known);
        } else {
            pairs_[known->second]->second = value;
        }
    }
    // Moves the pairs out, so the list is spent afterwards.
    std::vector<std::pair<std::string, std::string>> take() {
        std::vector<std::pair<std::string, std::string>> lines;
        for (auto& p : pairs_)
            if (p) lines.push_back(std::move(*p));
        return lines;
    }

private:
    std::vector<std::optional<std::pair<std::string, std::string>>> pairs_;
    std::unordered_map<std::string, size_t> index_;
};

// The entry must contain "=". Without one, eq is npos and eq + 1 wraps to 0, so name and value
// would both receive the entry's text; WriteEntries passes such entries over first. Only the first
// "=" splits, so a value may hold more of them.
void splitEntry(const std::string& entry, std::string& name, std::string& value) {
    const size_t eq = entry.find('=');
    name = entry.substr(0, eq);
    value = entry.substr(eq + 1, kMaxValue);
}

void fire(const TAutoPropertiesStore::TNotifyEvent& event, QObject* sender) {
    if (event) event(sender);
}

// Makes the store and its members known to the streaming layer under their published names. The
// accessors go through SetComponent and SetIsForm and not to the fields, so a member read from the
// design is watched and has its form flag worked out like one set by code. The adder of Items
// passes nullptr: the member starts without a component and gets it through the "Component" or
// "IsForm" property.
void registerStoreClasses() {
    TClassBuilder<TAutoObjectStore>("TAutoObjectStore")
        .reference(
            "Component", [](TAutoObjectStore& m) { return m.Component(); },
            [](TAutoObjectStore& m, QObject* c) { m.SetComponent(c); })
        .boolean(
            "IsForm", [](TAutoObjectStore& m) { return m.IsForm(); },
            [](TAutoObjectStore& m, bool v) { m.SetIsForm(v); }, false)
        .stringList(
            "StoredProp", [](TAutoObjectStore& m) { return m.StoredProp; },
            [](TAutoObjectStore& m, const std::vector<std::string>& v) { m.StoredProp = v; })
        .Register();
    TClassBuilder<TAutoPropertiesStore>("TAutoPropertiesStore")
        .qtClass("TAutoPropertiesStore")
        .boolean(
            "Active", [](TAutoPropertiesStore& s) { return s.Active; },
            [](TAutoPropertiesStore& s, bool v) { s.Active = v; }, false)
        .string(
            "BinaryFileName", [](TAutoPropertiesStore& s) { return s.BinaryFileName; },
            [](TAutoPropertiesStore& s, const std::string& v) { s.BinaryFileName = v; })
        .string(
            "IniFileName", [](TAutoPropertiesStore& s) { return s.IniFileName; },
            [](TAutoPropertiesStore& s, const std::string& v) { s.IniFileName = v; })
        .string(
            "IniSection", [](TAutoPropertiesStore& s) { return s.IniSection; },
            [](TAutoPropertiesStore& s, const std::string& v) { s.IniSection = v; })
        .collection<TAutoObjectStore>(
            "Items", "TAutoObjectStore", [](TAutoPropertiesStore& s) { return s.Items().Count(); },
            [](TAutoPropertiesStore& s, int i) -> TAutoObjectStore& { return s.Items().Item(i); },
            [](TAutoPropertiesStore& s) -> TAutoObjectStore& { return s.Items().Add(nullptr); },
            [](TAutoPropertiesStore& s) { s.Items().Clear(); })
        .boolean(
            "UseRegistry", [](TAutoPropertiesStore& s) { return s.UseRegistry; },
            [](TAutoPropertiesStore& s, bool v) { s.UseRegistry = v; }, false)
        .Register();
}

} // namespace

// --- Members ---

TAutoObjectStore::TAutoObjectStore(TAutoObjectsStore& list) : store_(list.Store()) {}

void TAutoObjectStore::SetComponent(QObject* component) {
    if (component != component_) {
        // While loading, StoredProp may have been read before the component reference arrives, so
        // a non-null component must not wipe it. Later on, the list belongs to the previous
        // component and goes with it. Setting the same component again keeps the list.
        if (!component || !store_.IsLoading()) StoredProp.clear();
        component_ = component;
        // Watching lets the store drop this member when the component is destroyed; component_ is
        // a plain pointer and would dangle otherwise.
        if (component) store_.Watch(component);
    }
    // Worked out on each call, even when the component is unchanged, so the flag follows
    // component_. The null test keeps a store without an owner from taking an empty member for its
    // form.
    isForm_ = component_ && component_ == store_.Owner();
}

void TAutoObjectStore::SetIsForm(bool isForm) {
    if (!store_.IsLoading()) return;
    isForm_ = isForm;
    // SetComponent sets isForm_ anew, so in a store without an owner the flag ends up false even
    // here. Passing false changes the flag alone and leaves the component in place.
    if (isForm) SetComponent(store_.Owner());
}

// A linear search by pointer. The pointer is only compared, so it may be one whose object is being
// destroyed. Null finds the first member that has no component.
int TAutoObjectsStore::IndexOf(const QObject* component) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Component() == component) return int(i);
    return -1;
}

// Duplicates are not turned away, so two members may name one component; IndexOf then finds the
// earlier. Members are held by unique_ptr, so the returned reference stays valid while the vector
// grows, until that member is deleted or the list cleared.
TAutoObjectStore& TAutoObjectsStore::Add(QObject* component) {
    items_.push_back(std::make_unique<TAutoObjectStore>(*this));
    TAutoObjectStore& member = *items_.back();
    member.SetComponent(component);
    return member;
}

void TAutoObjectsStore::Delete(const QObject* component) {
    const int i = IndexOf(component);
    if (i >= 0) items_.erase(items_.begin() + i);
}

// Assigning a list to itself must return early, since Clear would empty the source as well.
// StoredProp is filled after Add because setting a component can clear it. IsForm is not copied:
// Add works it out against this store's owner, which may differ from the source's.
void TAutoObjectsStore::Assign(const TAutoObjectsStore& source) {
    if (&source == this) return;
    std::vector<std::pair<QObject*, std::vector<std::string>>> copies;
    for (const auto& m : source.items_)
        copies.emplace_back(m->Component(), m->StoredProp);
    Clear();
    for (auto& [component, props] : copies)
        Add(component).StoredProp = std::move(props);
}

// --- The store ---

TAutoPropertiesStore::TAutoPropertiesStore(QObject* owner, TOwnerEvents events)
    : QObject(owner), events_(events), items_(std::make_unique<TAutoObjectsStore>(*this)) {
    registerStoreClasses();
}

// The hooks put in by Attach capture this store, so they must leave the owner's events before the
// store goes. Once Destroy has run, ownerGone_ keeps this from writing through the pointers in
// events_, which belong to an owner on its way out.
TAutoPropertiesStore::~TAutoPropertiesStore() {
    if (attached_ && !ownerGone_) {
        if (events_.OnCloseQuery) *events_.OnCloseQuery = oldCloseQuery_;
        if (events_.OnDestroy) *events_.OnDestroy = oldDestroy_;
    }
}

std::string TAutoPropertiesStore::ResolvedIniFileName() const {
    if (!IniFileName.empty()) return IniFileName;
    return UseRegistry ? "Software\\" + programName() : programName() + ".INI";
}

// By default the section carries the class and not the instance name, so two windows of one class
// share their stored settings unless IniSection is set.
std::string TAutoPropertiesStore::ResolvedIniSection() const {
    if (!IniSection.empty()) return IniSection;
    return Owner() ? classNameOf(Owner()) : ComponentName(this);
}

std::string TAutoPropertiesStore::ResolvedBinaryFileName() const {
    return BinaryFileName.empty() ? programName() + ".BIN" : BinaryFileName;
}

// A component named by several members is still connected once. The connection is not undone when
// a member leaves Items; a later destroyed signal then finds no member and does nothing.
void TAutoPropertiesStore::Watch(QObject* component) {
    connect(component, &QObject::destroyed, this, &TAutoPropertiesStore::componentDestroyed,
            Qt::UniqueConnection);
}

void TAutoPropertiesStore::componentDestroyed(QObject* component) {
    Notification(component, opRemove);
}

void TAutoPropertiesStore::Notification(QObject* component, TOperation operation) {
    if (operation != opRemove) return;
    // Every member that names it goes, so none is left pointing at a freed component.
    while (items_->IndexOf(component) >= 0)
        items_->Delete(component);
}

// Runs its steps once: loading_ drops first, so a second call returns at the top. From then on
// SetComponent clears StoredProp for any new component and SetIsForm has no effect. The hooks are
// in place before Restore runs.
void TAutoPropertiesStore::Loaded() {
    if (!loading_) return;
    loading_ = false;
    Attach();
    if (Active) Restore();
}

// Must run once per store. A second run would remember the store's own hook as the old handler,
// and CloseQuery would then call itself without end. An event the owner did not hand over is
// passed by.
void TAutoPropertiesStore::Attach() {
    if (events_.OnCloseQuery) {
        oldCloseQuery_ = *events_.OnCloseQuery;
        *events_.OnCloseQuery = [this](QObject* sender, bool& canClose) { CloseQuery(sender, canClose); };
    }
    if (events_.OnDestroy) {
        oldDestroy_ = *events_.OnDestroy;
        *events_.OnDestroy = [this](QObject* sender) { Destroy(sender); };
    }
    attached_ = true;
}

void TAutoPropertiesStore::CloseQuery(QObject* Sender, bool& CanClose) {
    // The earlier handler goes first because it may refuse the close, and a refused close saves
    // nothing.
    if (oldCloseQuery_) oldCloseQuery_(Sender, CanClose);
    if (CanClose && Active) SaveGuarded();
}

void TAutoPropertiesStore::Destroy(QObject* Sender) {
    // The owner's last event: its handlers are not put back after this.
    ownerGone_ = true;
    // saved_ is true when CloseQuery has already saved. This save serves an owner that goes
    // without a close query, and tries again when the earlier save failed. It comes before the old
    // handler, which may take apart what is to be saved.
    if (Active && !saved_) SaveGuarded();
    if (oldDestroy_) oldDestroy_(Sender);
}

// Shows the error and returns, so a failed save stops neither the close nor the call of the old
// destroy handler.
void TAutoPropertiesStore::SaveGuarded() {
    try {
        Save();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

// --- Save ---

void TAutoPropertiesStore::Save() {
    QObject* owner = Owner();
    // Tested before the event: a store without members fires neither save event and leaves saved_
    // false.
    if (!owner || items_->Count() == 0) return;
    fire(OnBeforeSave, this);
    // The walk below keeps only the listed properties of listed components, so only those
    // are rendered: the output pane's lines, for one, would cost the close their size.
    const ComponentIndex components(owner);
    // Gives the component of a name and its index in Items, -1 when unknown or not listed. The
    // render filter and the walk over the text both ask here, so they agree on which component
    // belongs to a name.
    auto memberOf = [&](const std::string& name) {
        QObject* component = components.named(name);
        return std::pair{component, component ? items_->IndexOf(component) : -1};
    };
    // Remembers the index per component, -1 included, because the filter is asked once per
    // property. The indexes hold only while Items stays unchanged, so the map lives no longer than
    // this save.
    std::map<QObject*, int> members;
    const std::string text = WriteComponentText(owner, [&](QObject* c, const std::string& prop) {
        auto it = members.find(c);
        if (it == members.end()) it = members.emplace(c, memberOf(ComponentName(c)).second).first;
        return it->second >= 0 && IsListedName(items_->Item(it->second).StoredProp, prop);
    });
    const TFlattenedSettings flat =
        FlattenSettings(text, [&](const std::string& name) -> std::optional<TWalkTarget> {
            const auto [component, member] = memberOf(name);
            if (member < 0) return std::nullopt;
            // Captured by a name of its own: clang before 16 cannot capture a structured binding.
            return TWalkTarget{
                ComponentName(component), items_->Item(member).StoredProp, blockPrefix(component),
                [target = component](const std::string& prop) { return EnumerationValueName(target, prop); }};
        });
    // Blocks go first, since the entries refer to their sections: if the side file fails, the
    // exception leaves the earlier entries untouched. saved_ is set only after both writes.
    WriteBlocks(flat.blocks);
    WriteEntries(flat.entries);
    saved_ = true;
    fire(OnAfterSave, this);
}

void TAutoPropertiesStore::WriteBlocks(const std::vector<TDataBlock>& blocks) {
    if (blocks.empty()) return;
    TIniFile side(ResolvedBinaryFileName());
    for (const TDataBlock& block : blocks) {
        // Erased first, or a shorter block would keep old lines: three lines written over five
        // would leave I3 and I4 behind. Sections of blocks not in this save stay as they are.
        side.EraseSection(block.section);
        for (size_t k = 0; k < block.lines.size(); ++k)
            side.WriteString(block.section, "I" + std::to_string(k), block.lines[k]);
    }
    side.UpdateFile();
}

void TAutoPropertiesStore::WriteEntries(const std::vector<std::string>& entries) {
    const std::string section = ResolvedIniSection();
    TRegIniFile::TextValues values;
    values.reserve(entries.size());
    for (const std::string& entry : entries) {
        if (entry.find('=') == std::string::npos) continue;
        auto& [name, value] = values.emplace_back();
        splitEntry(entry, name, value);
    }
    if (UseRegistry) {
        TRegIniFile reg(ResolvedIniFileName());
        // All or nothing: a failed save leaves the previous settings whole. The values go
        // in as one batch: the section's key is resolved once, with no group per value.
        TRegIniFile::Transaction transaction(reg);
        // Clearing the section drops entries whose property is no longer listed or is back at its
        // default, which the text form leaves out.
        reg.EraseSection(section);
        reg.WriteStrings(section, values);
        transaction.Commit();
        return;
    }
    TIniFile ini(ResolvedIniFileName());
    ini.EraseSection(section);
    for (auto& [name, value] : values) {
        // Reading an INI value takes off one pair of enclosing quotes.
        if (!value.empty() && value.front() == '\'') value = "'" + value + "'";
        ini.WriteString(section, name, value);
    }
    ini.UpdateFile();
}

// --- Restore ---

void TAutoPropertiesStore::Restore() {
    // Starts a new round: after a restore, Destroy saves again unless a save has run in between.
    saved_ = false;
    std::vector<std::string> errors;
    std::vector<std::string> unreadable; // components with a stored value that is no text
    // Read before OnBeforeRestore, so a handler that changes IniSection or IniFileName does not
    // affect this restore.
    const auto pairs = ReadEntries(errors, unreadable);
    fire(OnBeforeRestore, this);

    // Each line's component is the text before its first "."; the rest is what the
    // component's text is rebuilt from.
    struct StoredLine {
        std::string component;
        std::string rest;
    };
    std::vector<StoredLine> lines;
    for (const auto& [name, value] : pairs) {
        const std::string line = name + "=" + value;
        const size_t dot = line.find('.');
        if (dot == std::string::npos) {
            lines.push_back({});
        } else {
            // "Edit1.Font.Name='Terminal'" gives the component "Edit1" and the rest
            // "Font.Name='Terminal'". A line without a dot keeps its place as an empty component
            // and is passed over below.
            lines.push_back({trim(line.substr(0, dot)), line.substr(dot + 1, kMaxValue)});
        }
    }
    QObject* owner = Owner();
    // Gathers runs of neighbouring lines with the same component, so the stored order matters: A,
    // A, B, A makes three groups, and A is restored twice. The inner loop takes at least line i,
    // which is what moves the outer loop on.
    for (size_t i = 0; i < lines.size();) {
        const std::string& name = lines[i].component;
        std::vector<std::string> group;
        for (; i < lines.size() && lines[i].component == name; ++i)
            group.push_back(lines[i].rest);
        // One unreadable value passes over the whole component, so it is not restored in part.
        if (!owner || name.empty() ||
            std::find(unreadable.begin(), unreadable.end(), name) != unreadable.end())
            continue;
        if (QObject* component = componentNamed(owner, name)) RestoreComponent(component, group, errors);
    }
    fire(OnAfterRestore, this);
    if (!errors.empty()) ReportLater(errors);
}

std::vector<std::pair<std::string, std::string>>
TAutoPropertiesStore::ReadEntries(std::vector<std::string>& errors, std::vector<std::string>& unreadable) {
    const std::string section = ResolvedIniSection();
    std::vector<std::string> lines;
    if (UseRegistry) {
        TRegIniFile reg(ResolvedIniFileName());
        try {
            reg.ReadSectionValues(section, lines);
        } catch (const ERegistryException&) {
            // A value that is no text: read them one by one to pass over only its component.
            lines.clear();
            for (const std::string& name : reg.ReadSectionNames(section)) {
                try {
                    lines.push_back(name + "=" + reg.ReadString(section, name, std::string()));
                } catch (const ERegistryException& error) {
                    errors.push_back(error.Message());
                    // "Edit1.Text" marks "Edit1". The name is trimmed as Restore trims it, because
                    // the two are compared exactly.
                    unreadable.push_back(trim(name.substr(0, name.find('.'))));
                }
            }
        }
    } else {
        lines = TIniFile(ResolvedIniFileName()).ReadSectionValues(section);
    }
    PairList pairs;
    for (const std::string& line : lines) {
        const size_t eq = line.find('=');
        // A line without "=" counts as one with an empty value, so it removes an earlier pair of
        // that name.
        pairs.merge(line.substr(0, eq), eq == std::string::npos ? std::string() : line.substr(eq + 1));
    }
    return pairs.take();
}

void TAutoPropertiesStore::RestoreComponent(QObject* component, const std::vector<std::string>& lines,
                                            std::vector<std::string>& errors) {
    const TIniFile* side = nullptr;
    std::unique_ptr<TIniFile> sideFile;
    const TRebuiltText rebuilt = RebuildComponentText(
        ComponentName(component), classNameOf(component), lines, [&](const std::string& section) {
            // The side file is opened at the first block asked for and reused for the rest of this
            // component; a component without blocks does not open it.
            if (!side) {
                sideFile = std::make_unique<TIniFile>(ResolvedBinaryFileName());
                side = sideFile.get();
            }
            return side->ReadSectionData(section);
        });
    try {
        // Checked whole before anything changes, so a line that does not fit leaves the
        // component (and its collections) as designed.
        TComponentReader reader(rebuilt.text, component, Owner());
        for (const std::string& collection : rebuilt.collections)
            ClearCollection(component, collection);
        // Reached only when the reader's constructor accepted the text. A failure is added to
        // errors and Restore goes on with the next component.
        reader.Apply();
    } catch (const Exception& error) {
        errors.push_back(error.Message());
    }
}

// Joins the messages into one box, a line each. The text is captured by value because errors is
// gone by the time the timer fires. With the owner as the timer's context, the box is dropped if
// the owner is destroyed first.
void TAutoPropertiesStore::ReportLater(const std::vector<std::string>& errors) {
    std::string text;
    for (const std::string& e : errors)
        text += (text.empty() ? "" : "\n") + e;
    // The window is still being built; the box comes once it is up.
    QTimer::singleShot(0, Owner() ? Owner() : this, [text] { ShowException(Exception(text)); });
}
