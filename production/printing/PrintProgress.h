#pragma once

#include <QString>

namespace printing {

// The progress window of printing: one text at a time.
class PrintProgress {
public:
    virtual ~PrintProgress() = default;
    virtual void show(const QString& text) = 0;
    virtual void close() = 0;
};

// Shows nothing.
class NoProgress final : public PrintProgress {
public:
    void show(const QString&) override {}
    void close() override {}
};

// "Printing card\n\nPlease Wait ..."
QString PrintingCardText();
// "Queuing card %d of %d\n\nPlease Wait ..." with the card position and the
// cards per page.
QString QueuingCardText(int cardPosition, int cardsPerPage);
// "Printing card %d\n\nPlease Wait ..." (batch printing) with the number given.
QString BatchCardText(long long number);

} // namespace printing
