#pragma once

#include "cli/CliContext.h"
#include "cardstore/CardLoader.h"
#include "cardstore/CardState.h"

namespace cli {

// The card one command works on: loaded (started) by load, closed when it
// goes, which writes the card's Start and Inc back.
class LoadedCard {
public:
    explicit LoadedCard(const CliContext& ctx);
    ~LoadedCard();
    LoadedCard(const LoadedCard&) = delete;
    LoadedCard& operator=(const LoadedCard&) = delete;

    // false when the card cannot be loaded; the reason is on standard error.
    bool load(const QString& cardName);

    cardstore::CardState& state() { return m_state; }
    const cardstore::CardEnv& env() const { return m_env; }

private:
    QTextStream& m_err;
    cardstore::CardEnv m_env;
    cardstore::CardState m_state;
};

} // namespace cli
