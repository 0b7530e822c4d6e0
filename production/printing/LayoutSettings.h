#pragma once

#include "platform/core/Result.h"
#include "render/drawing/CardFrame.h"

#include <QString>
#include <QStringList>

namespace cardstore {
class CardRegistry;
}

// The page layouts of section PageLayout of the program ini. A layout text is
// "%d,%d,%d,%d,%d,%d,%d,%d": left margin, top margin, horizontal gap, vertical
// gap, card width, card height (millimetres), rows, columns.
namespace printing {

// The layout text of a paper type that has none: one card per page at the
// page's printable origin.
QString EmptyLayoutText();   // "0,0,0,0,0,0,0,0"

// Parses a layout text, lengths staying in millimetres. A text that does not
// begin with eight numbers so separated gives all zeros; rows and columns
// below 1 become 1; cardsPerPage = rows × columns.
render::PageLayout ParsePageLayout(const QString& text);
// True when the text begins with the eight numbers.
bool IsLayoutText(const QString& text);

// The six lengths of a parsed layout in thousandths of an inch (× 39.37,
// fraction dropped); the counts as they are.
render::PageLayout LayoutInThousandths(const render::PageLayout& millimetres);

// The paper types the options page lists, in list order.
const QStringList& PaperTypes();
// A paper type's key: its list text up to the first blank.
QString PaperTypeKey(const QString& paperType);
// The keys of PaperTypes(), in list order.
QStringList PaperTypeKeys();

// The layout in force, CurrentLayout, parsed (millimetres).
render::PageLayout ReadCurrentLayout(const cardstore::CardRegistry& registry);

// The layout text stored under the paper type's key (at most 63 characters),
// EmptyLayoutText() when the key is missing.
QString ReadPaperTypeText(const cardstore::CardRegistry& registry, const QString& key);

// Reads the paper type's layout text, writes it to CurrentLayout and returns
// it parsed (millimetres). The layout is returned even when the ini cannot be
// written; written then carries the failure.
struct AppliedLayout {
    render::PageLayout layout;
    platform::Status written;
};
AppliedLayout ApplyPaperType(const cardstore::CardRegistry& registry, const QString& key);

} // namespace printing
