// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TAutoPropertiesStore: keeps chosen published properties of chosen components of its
// owner window from one run to the next. It restores them while the window is loaded
// (Loaded) and saves them when the window closes: the owner calls CloseQuery and
// Destroy itself, or hands over its events (TOwnerEvents) for the store to hook. It
// knows nothing of the properties themselves: a save renders the window in the
// component text form, picks the listed properties out of the text and flattens each
// into one-line "key=value" entries; a restore rebuilds a piece of text per component
// from the entries and reads it in.
//
// Why the text form sits between the window and the store: it already writes every
// kind of published value (fonts, colours, string lists, the bar's groups) in one
// notation and leaves out what still has its default, so one save and one restore
// serve every component and every property, with no code per type, and the stored
// values are those the program has always stored.
//
// The entries live in a registry subkey (UseRegistry) or an INI section; data blocks
// in a side file, an INI file of one section per block.
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAutoObjectsStore;
class TAutoPropertiesStore;
struct TDataBlock;

// The owner's replaceable events the store hooks: a window has both, a data module
// only the destroy event.
struct TOwnerEvents {
    std::function<void(QObject* sender, bool& canClose)>* OnCloseQuery = nullptr;
    std::function<void(QObject* sender)>* OnDestroy = nullptr;
};

enum TOperation { opInsert, opRemove };

// One member of Items: a component of the owner (or the owner itself) and the names of
// its top-level published properties to keep ("Font", never "Font.Name").
class TAutoObjectStore {
public:
    explicit TAutoObjectStore(TAutoObjectsStore& list);

    QObject* Component() const { return component_; }
    // A new value clears StoredProp, except a non-empty one while the store is loading.
    // IsForm then tells whether it is the store's owner.
    void SetComponent(QObject* component);
    bool IsForm() const { return isForm_; }
    // Takes effect only while the store is loading; True also makes the owner Component.
    void SetIsForm(bool isForm);
    // Matched without regard to letter case.
    std::vector<std::string> StoredProp;

private:
    TAutoPropertiesStore& store_;
    QObject* component_ = nullptr;
    bool isForm_ = false;
};

class TAutoObjectsStore {
public:
    explicit TAutoObjectsStore(TAutoPropertiesStore& store) : store_(store) {}

    TAutoPropertiesStore& Store() const { return store_; }
    int Count() const { return int(items_.size()); }
    TAutoObjectStore& Item(int index) const { return *items_[size_t(index)]; }
    // -1 when no member names component.
    int IndexOf(const QObject* component) const;
    TAutoObjectStore& Add(QObject* component);
    // The first member that names component; nothing when there is none.
    void Delete(const QObject* component);
    void Clear() { items_.clear(); }
    // A member for each source member's component, with a copy of its StoredProp.
    void Assign(const TAutoObjectsStore& source);

private:
    TAutoPropertiesStore& store_;
    std::vector<std::unique_ptr<TAutoObjectStore>> items_;
};

class TAutoPropertiesStore : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    // Loading from the owner's design lasts until Loaded.
    explicit TAutoPropertiesStore(QObject* owner, TOwnerEvents events = {});
    // Puts the owner's remembered handlers back (unless the owner is being destroyed).
    ~TAutoPropertiesStore() override;

    bool Active = false;
    // Side file; empty: the program file's name with ".BIN" for its extension.
    std::string BinaryFileName;
    // Registry: key path under HKEY_CURRENT_USER, empty "Software\<program>"; INI: the
    // file, empty "<program>.INI". A bare file name lies in the store file's folder.
    std::string IniFileName;
    // Subkey or section; empty: the owner's class name (no owner: the store's name).
    std::string IniSection;
    bool UseRegistry = false;
    TNotifyEvent OnBeforeRestore, OnAfterRestore, OnBeforeSave, OnAfterSave;

    TAutoObjectsStore& Items() { return *items_; }
    void SetItems(const TAutoObjectsStore& items) { items_->Assign(items); }

    // The names in use, defaults applied.
    std::string ResolvedIniFileName() const;
    std::string ResolvedIniSection() const;
    std::string ResolvedBinaryFileName() const;

    bool IsLoading() const { return loading_; }
    bool Saved() const { return saved_; }
    QObject* Owner() const { return parent(); }

    // The loaded step: attaches to the owner, then restores when Active.
    void Loaded();
    void Restore();
    void Save();
    // The hooks put in place of the owner's events.
    void CloseQuery(QObject* Sender, bool& CanClose);
    void Destroy(QObject* Sender);
    // A removed component leaves Items.
    void Notification(QObject* component, TOperation operation);
    // Called by members: a component named in Items.
    void Watch(QObject* component);

private slots:
    void componentDestroyed(QObject* component);

private:
    void SaveGuarded();
    void Attach();
    void WriteBlocks(const std::vector<TDataBlock>& blocks);
    void WriteEntries(const std::vector<std::string>& entries);
    // The stored name=value pairs in stored order. A value that cannot be read as text
    // is told in errors and its component named in unreadable.
    std::vector<std::pair<std::string, std::string>> ReadEntries(std::vector<std::string>& errors,
                                                                 std::vector<std::string>& unreadable);
    void RestoreComponent(QObject* component, const std::vector<std::string>& lines,
                          std::vector<std::string>& errors);
    void ReportLater(const std::vector<std::string>& errors);

    TOwnerEvents events_;
    std::function<void(QObject*, bool&)> oldCloseQuery_;
    std::function<void(QObject*)> oldDestroy_;
    bool attached_ = false;
    bool ownerGone_ = false;
    bool loading_ = true;
    bool saved_ = false;
    std::unique_ptr<TAutoObjectsStore> items_;
};
