// SPDX-License-Identifier: GPL-3.0-or-later
// The group bar's published properties, as the settings store keeps them.
#include "app/MainFormSettings.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/outlookbar/AutoOutLookStoredItem.h"
#include "platform/streaming/ClassInfo.h"
#include "platform/streaming/FontValue.h"
#include "platform/system/Win1252.h"

#include <QVariant>

namespace {

// Qt fonts lack a character set; the bar keeps each font's with itself.
const char* const kGroupCharset = "groupFontCharset";
const char* const kItemCharset = "itemFontCharset";

// Reads a character set kept as a dynamic property on the bar. A property that was never set comes
// back as an invalid QVariant, and then DEFAULT_CHARSET stands in.
int charsetOf(const TAutoOutLookBar& bar, const char* which) {
    const QVariant charset = bar.property(which);
    return charset.isValid() ? charset.toInt() : DEFAULT_CHARSET;
}

// Describes a bar item as named properties, each with a getter and a setter. Captions pass through
// toBytes on the way out and fromBytes on the way in, so the two must stay inverse. Integers
// travel as int64_t and are narrowed to int by the setters. StoredItem is a reference to another
// object: qobject_cast turns one of a different class into null before it reaches setStoredItem.
void registerItem() {
    using Item = TAutoOutLookItem;
    TClassBuilder<Item>("TAutoOutLookItem")
        .string(
            "Caption", [](Item& i) { return toBytes(i.Caption()); },
            [](Item& i, const std::string& v) { i.setCaption(fromBytes(v)); })
        .integer(
            "Index", [](Item& i) { return i.Index(); }, [](Item& i, int64_t v) { i.setIndex(int(v)); })
        .boolean(
            "IsDefault", [](Item& i) { return i.IsDefault(); }, [](Item& i, bool v) { i.setIsDefault(v); })
        .integer(
            "LargeImage", [](Item& i) { return i.LargeImage(); },
            [](Item& i, int64_t v) { i.setLargeImage(int(v)); })
        .integer(
            "SmallImage", [](Item& i) { return i.SmallImage(); },
            [](Item& i, int64_t v) { i.setSmallImage(int(v)); })
        .reference<TAutoOutLookStoredItem>(
            "StoredItem", [](Item& i) -> QObject* { return i.StoredItem(); },
            [](Item& i, QObject* v) { i.setStoredItem(qobject_cast<TAutoOutLookStoredItem*>(v)); })
        .integer(
            "Tag", [](Item& i) { return i.Tag(); }, [](Item& i, int64_t v) { i.setTag(int(v)); })
        .Register();
}

// Describes a group together with the items it contains. IconType is stored by name, and the
// setter casts the number straight to TAutoOutLookIconType, so the names listed must keep the
// order of that enum's values: position 0 is aotLargeIcon, position 1 aotSmallIcon. The Items
// collection works through four functions, for count, access by index, append and clear; the
// append must return the new item so that its properties can be filled in.
void registerGroup() {
    using Group = TAutoOutLookGroup;
    TClassBuilder<Group>("TAutoOutLookGroup")
        .string(
            "Caption", [](Group& g) { return toBytes(g.Caption()); },
            [](Group& g, const std::string& v) { g.setCaption(fromBytes(v)); })
        .integer(
            "Index", [](Group& g) { return g.Index(); }, [](Group& g, int64_t v) { g.setIndex(int(v)); })
        .enumeration(
            "IconType", {"aotLargeIcon", "aotSmallIcon"}, [](Group& g) { return int(g.IconType()); },
            [](Group& g, int64_t v) { g.setIconType(TAutoOutLookIconType(v)); })
        .collection<TAutoOutLookItem>(
            "Items", "TAutoOutLookItem", [](Group& g) { return g.itemCount(); },
            [](Group& g, int i) -> TAutoOutLookItem& { return *g.item(i); },
            [](Group& g) -> TAutoOutLookItem& { return *g.addItem(); }, [](Group& g) { g.clearItems(); })
        .Register();
}

// Describes the bar, the outermost of the three classes. Width is limited to 0 through INT32_MAX,
// so its cast to int keeps the value. Groups is declared before ActiveGroupIndex, so a reader that
// applies properties in this order has the groups in place before one is selected. The property
// names must match those CreateSettingsStore lists for the bar.
void registerBar() {
    using Bar = TAutoOutLookBar;
    TClassBuilder<Bar>("TAutoOutLookBar")
        .qtClass("TAutoOutLookBar")
        .integer(
            "Width", [](Bar& b) { return b.barWidth(); }, [](Bar& b, int64_t v) { b.setBarWidth(int(v)); })
        .range(0, INT32_MAX)
        .identifier(
            "Color", kColorIdents, [](Bar& b) { return QColorToColor(b.Color(), clBtnFace); },
            [](Bar& b, int64_t v) { b.setColor(ColorToQColor(TColor(v))); }, clBtnFace)
        .object<TFontValue>(
            "GroupFont", "TFont",
            [](Bar& b) {
                // Font, colour and character set are three separate values on the bar, gathered
                // here into one TFontValue; clWindowText is handed over as the colour's fallback.
                return TFontValue{b.GroupFont(), QColorToColor(b.GroupFontColor(), clWindowText),
                                  charsetOf(b, kGroupCharset)};
            },
            [](Bar& b, const TFontValue& f) {
                b.setGroupFont(f.Font, ColorToQColor(f.Color));
                // The font setter takes no character set, so it is put back under the same
                // property name the getter reads; otherwise the next save would write
                // DEFAULT_CHARSET or an older value.
                b.setProperty(kGroupCharset, f.Charset);
            })
        .collection<TAutoOutLookGroup>(
            "Groups", "TAutoOutLookGroup", [](Bar& b) { return b.groupCount(); },
            [](Bar& b, int i) -> TAutoOutLookGroup& { return *b.group(i); },
            [](Bar& b) -> TAutoOutLookGroup& { return *b.addGroup(); }, [](Bar& b) { b.clearGroups(); })
        .integer(
            "ActiveGroupIndex", [](Bar& b) { return b.ActiveGroupIndex(); },
            [](Bar& b, int64_t v) { b.setActiveGroupIndex(int(v)); })
        .object<TFontValue>(
            "ItemFont", "TFont",
            [](Bar& b) {
                return TFontValue{b.ItemFont(), QColorToColor(b.ItemFontColor(), clWindowText),
                                  charsetOf(b, kItemCharset)};
            },
            [](Bar& b, const TFontValue& f) {
                // Mirrors the group font's setter, with the item font's own property so that the
                // two character sets stay apart.
                b.setItemFont(f.Font, ColorToQColor(f.Color));
                b.setProperty(kItemCharset, f.Charset);
            })
        .Register();
}

} // namespace

// Registers from the inside out: the group's description names the item class, and the bar's names
// the group class.
void RegisterOutLookBarClasses() {
    registerItem();
    registerGroup();
    registerBar();
}
