// SPDX-License-Identifier: GPL-3.0-or-later
// Names, owners and classes of components over Qt objects.
#include "Gadget.h"
#include "platform/streaming/ComponentWriter.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <gtest/gtest.h>

namespace {

// Checks how ordinary Qt objects act as components: which window owns them, how they are found by
// name, which class name they get and how they are written as text. The tests build small
// parent-child trees and query them, with named and names as helpers for making widgets and
// listing results. Class descriptions are registered for the whole process, so tests that need
// TGadget call RegisterGadget themselves and do not depend on running order.
class FancyLabel : public QLabel {};

QStringList names(const std::vector<QObject*>& objects) {
    QStringList list;
    for (QObject* o : objects)
        list << o->objectName();
    return list;
}

// The parent deletes the widget, so callers keep plain pointers that are valid as long as the
// window is.
template <class W> W* named(QWidget* parent, const char* name) {
    W* w = new W(parent);
    w->setObjectName(name);
    return w;
}

} // namespace

TEST(ComponentModel, AWindowOwnsItsNamedDescendantsButNotAnotherWindowsOnes) {
    QMainWindow window;
    window.setObjectName("frmMain");
    auto* panel = named<QWidget>(&window, "Panel");
    auto* label = named<QLabel>(panel, "Label1");
    // Names of this kind are left out of the owned list and cannot be found, the same as having no
    // name.
    named<QLabel>(panel, "qt_internal");
    new QLabel(panel); // unnamed
    auto* holder = new QObject(&window);
    holder->setObjectName("ActionList1");
    // Sits below "ActionList1" but is owned by the window: a named object in between does not
    // become an owner.
    auto* action = new QObject(holder);
    action->setObjectName("Login");
    // A dialog is a window of its own. The outer window owns it, but the label inside belongs to
    // the dialog alone.
    auto* dialog = named<QDialog>(&window, "Dialog");
    auto* inDialog = named<QLabel>(dialog, "DialogLabel");

    EXPECT_EQ(names(OwnedComponents(&window)),
              (QStringList{"Panel", "Label1", "ActionList1", "Login", "Dialog"}));
    EXPECT_EQ(names(OwnedComponents(dialog)), QStringList{"DialogLabel"});
    EXPECT_EQ(ComponentOwner(label), &window);
    EXPECT_EQ(ComponentOwner(action), &window);
    EXPECT_EQ(ComponentOwner(inDialog), dialog);
    EXPECT_EQ(ComponentOwner(dialog), &window);
    EXPECT_EQ(ComponentOwner(&window), QCoreApplication::instance());
    // Neither a widget nor a child of anything, so it has no owner, while a window without a
    // parent belongs to the application.
    QObject loose;
    EXPECT_EQ(ComponentOwner(&loose), nullptr);

    EXPECT_EQ(FindComponent(&window, "LABEL1"), label);
    EXPECT_EQ(FindComponent(&window, "login"), action);
    EXPECT_EQ(FindComponent(&window, "DialogLabel"), nullptr);
    EXPECT_EQ(FindComponent(&window, "qt_internal"), nullptr);
    EXPECT_EQ(FindComponent(&window, "frmMain"), nullptr) << "an owner is not its own component";
}

TEST(ComponentModel, ClassComesFromTheNamedDescriptionOrTheQtClassChain) {
    QLabel plain;
    // FancyLabel declares no meta-object of its own, so Qt reports it as a QLabel and it gets the
    // same class name.
    FancyLabel fancy;
    QLabel renamed;
    SetComponentClass(&renamed, "TButton");
    QObject bare;
    QLabel unknown;
    // A given name without a description yields an empty result; it does not fall back to the
    // TLabel of the Qt class.
    SetComponentClass(&unknown, "TNoSuchClass");
    EXPECT_EQ(ComponentClassName(&plain), "TLabel");
    EXPECT_EQ(ComponentClassName(&fancy), "TLabel");
    EXPECT_EQ(ComponentClassName(&renamed), "TButton");
    EXPECT_EQ(ComponentClassName(&bare), "");
    EXPECT_EQ(ComponentClassName(&unknown), "");
}

TEST(ComponentModel, ComponentsWithoutADescriptionAreLeftOutButNotWhatTheyHold) {
    QMainWindow window;
    window.setObjectName("frmMain");
    auto* holder = new QObject(&window);
    holder->setObjectName("Holder");
    RegisterGadget();
    // Its parent has no description, so the gadget is written directly below the window, indented
    // by two spaces as if "Holder" were not there.
    new Gadget("G", holder);
    const std::string text = WriteComponentText(&window);
    EXPECT_EQ(text.find("Holder"), std::string::npos);
    EXPECT_NE(text.find("\r\n  object G: TGadget\r\n    Count = 0\r\n"), std::string::npos) << text;

    QObject bare;
    bare.setObjectName("Bare");
    // Being left out works only for inner objects. With no description for the root there is
    // nothing to write, and it throws.
    EXPECT_THROW(WriteComponentText(&bare), Exception);
}

TEST(ComponentModel, FirstRegistrationOfANameWins) {
    RegisterGadget();
    // Registering a taken name returns the existing description, at the same address. "Branches"
    // comes from RegisterGadget and shows that the empty newcomer did not replace it.
    const TClassInfo& again = TClassBuilder<QObject>("TGadget").Register();
    EXPECT_EQ(&again, FindClassInfo("TGadget"));
    EXPECT_NE(again.FindProperty("Branches"), nullptr);
    EXPECT_EQ(again.FindProperty("Left"), nullptr);
}
