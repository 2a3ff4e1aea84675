// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test component with one property of every kind, and collections two deep.
#include "platform/streaming/ClassInfo.h"
#include "platform/streaming/Component.h"
#include "platform/widgets/ColorNames.h"

#include <QObject>
#include <string>
#include <vector>

// Gives the streaming tests a component to write and read. Plain structs hold the values, and
// RegisterGadget() describes them under class names, with a getter, a setter and, for some kinds,
// a default for each property. The constructor of Gadget ties an object to its description by the
// name "TGadget", and GadgetFixture registers the descriptions and builds the objects a test works
// on. The initial values here and the defaults in the descriptions must agree, or an untouched
// gadget would render lines that the tests don't expect.
struct Leaf {
    std::string Caption;
    int Index = 0;
    QObject* Target = nullptr;
};

struct Branch {
    std::string Caption;
    // Position in the name list of the TBranch description: 0 is bkLarge, the default, and 1 is
    // bkSmall.
    int Kind = 0;
    std::vector<Leaf> Leaves;
};

struct Outline {
    int Size = 0;
    TColor Color = clBlack;
};

// One bit for each name, in the order of the names given for Options: goA | goC is 5 and is
// written as [goA, goC].
enum { goA = 1, goB = 2, goC = 4 };

class Gadget : public QObject {
public:
    // The object name is what stands after "object" in the text and at the start of error
    // messages; the class name stands after the colon.
    Gadget(const char* name, QObject* parent) : QObject(parent) {
        setObjectName(name);
        SetComponentClass(this, "TGadget");
    }

    int Number = 0;           // default 0
    int Count = 0;            // no default: always written
    TColor Color = clBtnFace; // default clBtnFace
    int Mode = 0;             // gmOff, gmOn, gmAuto; default gmOff
    bool Active = false;      // default False
    int Options = 0;          // [goA, goB, goC]; default []
    std::string Text;
    std::vector<std::string> Lines;
    // A std::string because it keeps its length and so can hold zero bytes.
    std::string Blob;
    // Not owned. Null is the default and writes no line.
    QObject* Buddy = nullptr;
    Outline Shape;
    std::vector<Branch> Branches;
};

// Runs for every GadgetFixture, so the same names are registered again and again in one test run.
// The setters narrow int64_t to int without a check and count on the value being in range.
inline void RegisterGadget() {
    TClassBuilder<Leaf>("TLeaf")
        .string(
            "Caption", [](Leaf& l) { return l.Caption; },
            [](Leaf& l, const std::string& v) { l.Caption = v; })
        .integer(
            "Index", [](Leaf& l) { return l.Index; }, [](Leaf& l, int64_t v) { l.Index = int(v); }, 0)
        .reference(
            "Target", [](Leaf& l) { return l.Target; }, [](Leaf& l, QObject* v) { l.Target = v; })
        .Register();
    // The collection takes four functions: size, item by position, append and clear. Append
    // returns the new item for filling in; that reference is good until the vector next grows.
    TClassBuilder<Branch>("TBranch")
        .string(
            "Caption", [](Branch& b) { return b.Caption; },
            [](Branch& b, const std::string& v) { b.Caption = v; })
        .enumeration(
            "Kind", {"bkLarge", "bkSmall"}, [](Branch& b) { return b.Kind; },
            [](Branch& b, int64_t v) { b.Kind = int(v); }, 0)
        .collection<Leaf>(
            "Leaves", "TLeaf", [](Branch& b) { return b.Leaves.size(); },
            [](Branch& b, int i) -> Leaf& { return b.Leaves[size_t(i)]; },
            [](Branch& b) -> Leaf& { return b.Leaves.emplace_back(); }, [](Branch& b) { b.Leaves.clear(); })
        .Register();
    TClassBuilder<Outline>("TOutline")
        .integer(
            "Size", [](Outline& o) { return o.Size; }, [](Outline& o, int64_t v) { o.Size = int(v); }, 0)
        .identifier(
            "Color", kColorIdents, [](Outline& o) { return o.Color; },
            [](Outline& o, int64_t v) { o.Color = TColor(v); }, clBlack)
        .Register();
    // Properties appear in the text in the order described here. Count is the one integer without
    // a default, which is why its line is there even for 0. Shape is read as a copy and set as a
    // whole.
    TClassBuilder<Gadget>("TGadget")
        .integer(
            "Number", [](Gadget& g) { return g.Number; }, [](Gadget& g, int64_t v) { g.Number = int(v); }, 0)
        .integer(
            "Count", [](Gadget& g) { return g.Count; }, [](Gadget& g, int64_t v) { g.Count = int(v); })
        .identifier(
            "Color", kColorIdents, [](Gadget& g) { return g.Color; },
            [](Gadget& g, int64_t v) { g.Color = TColor(v); }, clBtnFace)
        .enumeration(
            "Mode", {"gmOff", "gmOn", "gmAuto"}, [](Gadget& g) { return g.Mode; },
            [](Gadget& g, int64_t v) { g.Mode = int(v); }, 0)
        .boolean(
            "Active", [](Gadget& g) { return g.Active; }, [](Gadget& g, bool v) { g.Active = v; }, false)
        .set(
            "Options", {"goA", "goB", "goC"}, [](Gadget& g) { return g.Options; },
            [](Gadget& g, int64_t v) { g.Options = int(v); }, 0)
        .string(
            "Text", [](Gadget& g) { return g.Text; }, [](Gadget& g, const std::string& v) { g.Text = v; })
        .stringList(
            "Lines", [](Gadget& g) { return g.Lines; },
            [](Gadget& g, const std::vector<std::string>& v) { g.Lines = v; })
        .data(
            "Blob", [](Gadget& g) { return g.Blob; }, [](Gadget& g, const std::string& v) { g.Blob = v; })
        .reference(
            "Buddy", [](Gadget& g) { return g.Buddy; }, [](Gadget& g, QObject* v) { g.Buddy = v; })
        .object<Outline>(
            "Shape", "TOutline", [](Gadget& g) { return g.Shape; },
            [](Gadget& g, const Outline& v) { g.Shape = v; })
        .collection<Branch>(
            "Branches", "TBranch", [](Gadget& g) { return g.Branches.size(); },
            [](Gadget& g, int i) -> Branch& { return g.Branches[size_t(i)]; },
            [](Gadget& g) -> Branch& { return g.Branches.emplace_back(); },
            [](Gadget& g) { g.Branches.clear(); })
        .Register();
}

// A parentless owner holding a gadget "G" and a plain named component "Other".
struct GadgetFixture {
    // The members are built before this body runs, so the gadget gets its class name before the
    // first registration.
    GadgetFixture() {
        RegisterGadget();
        other.setObjectName("Other");
    }
    // Must come before its two children. Members are destroyed in reverse order, so the children
    // detach themselves first and the root never tries to delete objects that weren't made with
    // new.
    QObject root;
    Gadget g{"G", &root};
    QObject other{&root};
};
