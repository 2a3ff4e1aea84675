// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small window with a settings store of its own on a temporary store file, for the
// store's rules apart from the main window.
#include "../platform/streaming/Gadget.h"
#include "TempStore.h"
#include "persistence/aprstore.h"
#include "platform/registry/RegIniFile.h"

#include <QMainWindow>
#include <string>
#include <vector>

// Two collections of one component.
struct Note {
    std::string Text;
};
// The constructor registers the class descriptions itself, so each new Pair registers them again.
// The item class TNote goes first, as both collections of TPair refer to it by name.
class Pair : public QObject {
public:
    Pair(const char* name, QObject* parent) : QObject(parent) {
        setObjectName(name);
        SetComponentClass(this, "TPair");
        TClassBuilder<Note>("TNote")
            .string(
                "Text", [](Note& n) { return n.Text; }, [](Note& n, const std::string& v) { n.Text = v; })
            .Register();
        // Takes a pointer to member, so one set of accessors serves both lists: p.*list picks the
        // vector of the Pair at hand. The add accessor returns a reference to the new element,
        // which holds only until the vector grows again.
        auto notes = [](std::vector<Note> Pair::*list, TClassBuilder<Pair> & b, const char* name) -> auto& {
            return b.collection<Note>(
                name, "TNote", [list](Pair& p) { return (p.*list).size(); },
                [list](Pair& p, int i) -> Note& { return (p.*list)[size_t(i)]; },
                [list](Pair& p) -> Note& { return (p.*list).emplace_back(); },
                [list](Pair& p) { (p.*list).clear(); });
        };
        TClassBuilder<Pair> b("TPair");
        notes(&Pair::Lefts, b, "Lefts");
        notes(&Pair::Rights, b, "Rights");
        b.Register();
    }
    std::vector<Note> Lefts, Rights;
};

// The order of the members matters. The handler slots are declared ahead of the window and the
// store, so they exist when the store gets their addresses and outlive the window, which owns the
// gadgets and the store as its children.
class StoreFixture {
public:
    // The store has Items for G (listed props) and the window (Left, Width); loading.
    explicit StoreFixture(std::vector<std::string> gadgetProps = {"Number", "Text", "Lines", "Mode",
                                                                  "Branches"}) {
        RegisterGadget();
        window.setObjectName("frmTest");
        window.setGeometry(50, 60, 300, 200);
        store->setObjectName("Store1");
        store->Active = true;
        store->UseRegistry = true;
        // The leading backslash is no part of the key: stored() and storeLines() reach the same
        // key as Test\Settings.
        store->IniFileName = "\\Test\\Settings";
        store->Items().Add(g).StoredProp = std::move(gadgetProps);
        TAutoObjectStore& form = store->Items().Add(nullptr);
        // IsForm can be set only while the store is loading, so this must come before a test calls
        // Loaded.
        form.SetIsForm(true);
        form.StoredProp = {"Left", "Width"};
        closeQuery = [this](QObject*, bool&) { calls.push_back("close query"); };
        destroy = [this](QObject*) { calls.push_back("destroy"); };
    }

    // The entries as stored, in order.
    std::vector<std::string> stored() const {
        TRegIniFile reg("Test\\Settings");
        std::vector<std::string> lines;
        for (const auto& name : reg.ReadSectionNames("TForm"))
            lines.push_back(name + "=" + reg.ReadString("TForm", name, ""));
        return lines;
    }
    void storeLines(const std::vector<std::string>& lines) const {
        TRegIniFile reg("Test\\Settings");
        for (const auto& line : lines) {
            // Splits at the first '=' only, so a value may hold others. Each line needs at least
            // one.
            const size_t eq = line.find('=');
            reg.WriteString("TForm", line.substr(0, eq), line.substr(eq + 1));
        }
    }

    std::vector<std::string> calls;
    // Assign a test's own handler before Loaded: from then on the slot holds the store's hook,
    // which calls the handler it found there.
    std::function<void(QObject*, bool&)> closeQuery;
    std::function<void(QObject*)> destroy;
    QMainWindow window;
    Gadget* g = new Gadget("G", &window);
    Gadget* h = new Gadget("H", &window);
    TAutoPropertiesStore* store = new TAutoPropertiesStore(&window, {&closeQuery, &destroy});
};
