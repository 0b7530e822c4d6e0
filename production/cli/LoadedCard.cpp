/*
 * Loads one card for a command and closes it when the object is destroyed, printing any load
 * failure the engine has not already shown.
 */
#include "cli/LoadedCard.h"

namespace cli {

LoadedCard::LoadedCard(const CliContext& ctx)
    : m_err(ctx.err)
    , m_env(ctx.env())
{
}

LoadedCard::~LoadedCard() { cardstore::CloseCard(m_state, m_env); }

bool LoadedCard::load(const QString& cardName)
{
    const platform::Status loaded = cardstore::LoadCard(m_state, m_env, cardName);
    if (!loaded && !loaded.shown())
        m_err << loaded.error() << Qt::endl;
    return loaded.ok();
}

} // namespace cli
