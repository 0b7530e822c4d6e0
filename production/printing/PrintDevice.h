#pragma once

#include "platform/core/Result.h"

#include <QPageSize>
#include <QPoint>
#include <QString>

class QPainter;

namespace printing {

// What one print document is started with.
struct DocumentSetup {
    QString name;         // the job name, "Card #: %ld"
    QPageSize pageSize;   // portrait, as given
};

// The chosen printer: print documents of pages, one document at a time.
// A document's first page opens with the document; beginPage after endPage
// opens the next one. Lengths in thousandths of an inch.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    // The paper a sheet of several cards goes on when it fits.
    virtual QPageSize defaultSheet() const = 0;

    virtual platform::Status beginDocument(const DocumentSetup& setup) = 0;
    // Opens a page: nothing while the open page has not been ended (the
    // document's first page); a new page after endPage.
    virtual void beginPage() = 0;
    virtual void endPage() = 0;
    // Finishes the document and hands it over (writes the file, submits the
    // job). Nothing to do without an open document.
    virtual platform::Status endDocument() = 0;
    virtual bool documentOpen() const = 0;

    // The painter of the open document; its origin is the printable area's
    // top-left corner, y down.
    virtual QPainter& painter() = 0;
    // The unprintable margin at the page's left and top edges of the open
    // document; (0, 0) without one.
    virtual QPoint printingOffset() const = 0;

    // The printer as messages name it.
    virtual QString description() const = 0;
};

} // namespace printing
