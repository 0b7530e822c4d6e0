/*
 * Finds a card in the registry ini file, opens its database and builds a DesignModel from the
 * CTRL, CARDSIZE, CONTENTS and OBJECTS tables. LoadDesign runs its steps in a fixed order:
 * registry lookup, format check, staged-swap recovery, existence check, open, header row, password
 * unlock, card size, record count, date style, object rows, font replacement, then the remaining
 * header fields. The first step that fails returns a Fail with a message instead of a model.
 * OpenRegisteredCard repeats the lookup-to-open steps for callers that need the storage itself.
 */
#include "persistence/DesignStore.h"

#include "carddb/CardFormat.h"
#include "carddb/CardStorage.h"
#include "carddb/PasswordScramble.h"
#include "persistence/CardPassword.h"
#include "persistence/DesignRows.h"
#include "persistence/StagedSwap.h"
#include "platform/core/ProfileFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <variant>

namespace persistence {

using carddb::StoredRow;
using platform::Fail;

// An empty name or a section without a DBQ entry gives nullopt. The DBQ value is resolved through
// the registry and converted to forward slashes, and the card directory is that file's folder. A
// missing Driver entry becomes Access11.
std::optional<RegisteredCard> FindRegisteredCard(const platform::ProgramHome& home, const QString& cardName)
{
    if (cardName.isEmpty())
        return std::nullopt;
    const platform::ProfileFile ini(home.cardInfoIni());
    const QString section = cardstore::CardRegistry::CardSection(cardName);
    const QString dbq = ini.readString(section, QStringLiteral("DBQ"));
    if (dbq.isEmpty())
        return std::nullopt;
    RegisteredCard card;
    card.databasePath = QDir::fromNativeSeparators(cardstore::CardRegistry(home).ResolveRegistryPath(dbq));
    card.cardDirectory = QFileInfo(card.databasePath).absolutePath();
    card.kind = ini.readString(section, QStringLiteral("Driver"));
    if (card.kind.isEmpty())
        card.kind = QStringLiteral("Access11");
    return card;
}

platform::Result<std::unique_ptr<carddb::CardStorage>> OpenRegisteredCard(const RegisteredCard& card)
{
    // An empty kind falls back to Access11, the same default FindRegisteredCard applies, so a
    // RegisteredCard filled in by hand still opens.
    const auto kind = carddb::KindFromName(card.kind.isEmpty() ? QStringLiteral("Access11") : card.kind);
    if (!kind)
        return Fail(QStringLiteral("Unknown database format %1").arg(card.kind));
    // Staged-swap recovery in the card directory runs before the storage is opened, and any
    // recovery error is returned unchanged.
    if (auto s = StagedSwap(card.cardDirectory).recover(); !s)
        return Fail(s.error());
    return carddb::OpenCardStorage(*kind, carddb::StorageLocation(*kind, card.cardDirectory));
}

namespace {

// Exact millimetre matches are checked against the fixed card sizes first, then against the label
// sheets, where any sheet match means Avery. A size found in neither list is User.
editor::CardSizeKind SizeKindOf(int width, int height)
{
    for (const auto& f : editor::FixedCardSizes())
        if (f.widthMm == width && f.heightMm == height)
            return f.kind;
    for (const auto& s : editor::LabelSheets())
        if (s.widthMm == width && s.heightMm == height)
            return editor::CardSizeKind::Avery;
    return editor::CardSizeKind::User;
}

QString CardFileText(const QString& dir) { return QStringLiteral("Card file:") + QDir::toNativeSeparators(dir); }

// Each object whose properties carry a font gets DefaultFont when the catalog cannot show its
// font. The warning is shown once per case-folded name, so "Arial" and "ARIAL" are both replaced
// but produce only one message.
void ReplaceUnshownFonts(editor::DesignModel& model, const editor::FontCatalog& fonts, platform::Reporter& reporter)
{
    QSet<QString> reported;
    for (const auto& entry : model.zOrder())
        std::visit(
            [&](auto& props) {
                // The requires-expression compiles this body only for property types that have a
                // font member, so other kinds pass through untouched.
                if constexpr (requires { props.font.fontName; }) {
                    QString& name = props.font.fontName;
                    if (fonts.canShow(name))
                        return;
                    if (!reported.contains(name.toCaseFolded())) {
                        reported.insert(name.toCaseFolded());
                        reporter.show({QStringLiteral("Font Warning"),
                                       name + QStringLiteral(" font not supported.  Replaced with Times New Roman"),
                                       platform::Message::Icon::Information});
                    }
                    name = editor::DefaultFont();
                }
            },
            model.object(entry.kind, entry.index)->props);
}

} // namespace

// Returns true only when the design is modified and the user answers Yes. An unmodified design
// returns false without asking, and Yes is the default answer.
bool AskToSaveChanges(bool modified, platform::Reporter& reporter)
{
    if (!modified)
        return false;
    const platform::Message question{
        QStringLiteral("Unsaved Changes"),
        QStringLiteral("Current changes have not been saved.  Do you want to save them now ?"),
        platform::Message::Icon::Question, platform::Message::Buttons::YesNo, platform::Message::Answer::Yes};
    return reporter.show(question) == platform::Message::Answer::Yes;
}

platform::Result<editor::DesignModel> LoadDesign(const QString& cardName, const DesignerEnv& env,
                                                 const PasswordPrompt& prompt)
{
    const auto card = FindRegisteredCard(env.home, cardName);
    if (!card)
        return Fail(QStringLiteral("Unable to load card.  Card file:%1").arg(cardName));
    const auto kind = carddb::KindFromName(card->kind);
    if (!kind)
        return Fail(QStringLiteral("Load card error. Unknown database format %1").arg(card->kind));
    if (auto s = StagedSwap(card->cardDirectory).recover(); !s)
        return Fail(s.error());
    const QString location = carddb::StorageLocation(*kind, card->cardDirectory);
    if (!QFileInfo::exists(location))
        return Fail(QStringLiteral("Unable to access file.  ") + CardFileText(card->cardDirectory));
    auto opened = carddb::OpenCardStorage(*kind, location);
    if (!opened)
        return Fail(QStringLiteral("Unable to load card.  ") + CardFileText(card->cardDirectory));
    auto& db = *opened.value();

    // The first CTRL row is the card header. A read error or an empty table stops the load, and
    // each case has its own message.
    auto ctrlRows = db.readRows(QStringLiteral("CTRL"));
    if (!ctrlRows || ctrlRows->empty())
        return Fail(QStringLiteral("Load card error. ") + (ctrlRows ? QStringLiteral("The card has no header") : ctrlRows.error()));
    const StoredRow ctrl = ctrlRows->front();
    const bool earlier = carddb::IsEarlierFormatId(ctrl.text("ID"));

    editor::DesignModel model;
    auto& h = model.header;
    // Cards in the earlier format skip the password step, so password and storedPassword keep
    // their defaults.
    if (!earlier) {
        const QString stored = ctrl.text("CARDPWORD");
        const QString key = carddb::ScrambleKey(env.home.designerIni());
        // UnlockCardPassword may ask through the prompt, and its failure aborts the whole load.
        auto password = UnlockCardPassword(stored, cardName, key, prompt);
        if (!password)
            return Fail(password.error());
        h.password = password.value();
        h.storedPassword = stored;
    }

    auto size = db.readRows(QStringLiteral("CARDSIZE"));
    // Without a CARDSIZE row, the model's default width and height stay, but the size kind and
    // surface scale are still derived from them.
    if (size && !size->empty()) {
        h.widthMm = int(size->front().number("CARDWIDTH"));
        h.heightMm = int(size->front().number("CARDHEIGHT"));
    }
    h.sizeKind = SizeKindOf(h.widthMm, h.heightMm);
    h.scaleX = h.scaleY = editor::SurfaceScale(h.widthMm, h.heightMm);

    // The CONTENTS row count only decides keepRecords further down, yet a counting error still
    // stops the load.
    auto records = db.countRows(QStringLiteral("CONTENTS"));
    if (!records)
        return Fail(QStringLiteral("Load card error. ") + records.error());
    const QString dateFormat = ctrl.text("DATEFORMAT");
    // Only the first character matters, and the match is case-sensitive: "s…" gives Short, "m…"
    // gives Medium, anything else (empty included) gives Long.
    h.dateFormat = dateFormat.startsWith(QLatin1Char('s')) ? editor::DateStyle::Short
        : dateFormat.startsWith(QLatin1Char('m'))           ? editor::DateStyle::Medium
                                                            : editor::DateStyle::Long;

    auto objects = db.readRows(QStringLiteral("OBJECTS"));
    if (!objects)
        return Fail(QStringLiteral("Load card error. ") + objects.error());
    // The header fields set so far survive this call, because ObjectsReader saves the header and
    // restores it after clearing the model.
    ReadObjectRows(objects.value(), {earlier, card->cardDirectory}, model);
    // Font replacement runs only when a font catalog is supplied.
    if (env.fonts)
        ReplaceUnshownFonts(model, *env.fonts, env.reporter);

    h.keepRecords = records.value() > 0;
    h.cardName = cardName;
    h.kind = carddb::KindInfo(*kind).name;
    h.databasePath = card->databasePath;
    h.cardDirectory = card->cardDirectory;
    h.version = int(ctrl.number("VERNUM"));
    // The card details come from the registry's Information entry, not from the database.
    h.cardDetails = platform::ProfileFile(env.home.cardInfoIni())
                        .readString(cardstore::CardRegistry::CardSection(cardName), QStringLiteral("Information"));
    h.bureau = {ctrl.text("BADGENAME"), ctrl.text("CARDTYPE"), ctrl.text("RIBBONTYPE"), ctrl.text("ENCODING"),
                ctrl.text("PRINTERSET"), ctrl.text("CLIP"), ctrl.text("STOREDATA"), ctrl.text("COMMENTS")};
    (void)db.close();
    return model;
}

} // namespace persistence
