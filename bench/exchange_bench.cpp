// The imports at size: a 10,000-line import file taken in one poll (and a
// 1,000-line one, to show the time grows linearly), and 10,000-row .xls and
// .xlsx worksheets imported as new records. The worksheets are written by
// Debian's python3 with xlwt and openpyxl. Prints each time and PASS/FAIL
// against its goal; exit 1 when a goal is missed.
#include "carddb/CardBuilder.h"
#include "cardstore/CardLoader.h"
#include "cardstore/CardRegistry.h"
#include "exchange/SpreadsheetImport.h"
#include "exchange/UniversalInterface.h"
#include "platform/core/ProfileFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Measures two import paths, each on a fresh card that BenchHome makes in its own temporary
// directory, removed when the measuring function returns. The first path is PollImportFile on a
// generated import file. The second is ReadWorksheet followed by ImportSpreadsheetRows on a
// worksheet that a python3 child writes. Making files, LoadCard and CloseCard fall outside the
// timer. Each measurement returns -1 when a step fails or the records taken differ in number from
// those written, and main turns the results into PASS/FAIL lines through Check. QuietReporter
// prints every message to stderr and answers Cancel.
class QuietReporter : public platform::Reporter {
public:
    platform::Message::Answer show(const platform::Message& message) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
        return platform::Message::Answer::Cancel;
    }
};

struct BenchHome {
    QTemporaryDir dir;
    QuietReporter reporter;

    // Builds the environment afresh on each call. The const_cast is needed because env() is const
    // while CardEnv takes the reporter as non-const.
    cardstore::CardEnv env() const
    {
        return cardstore::CardEnv{cardstore::CardRegistry(platform::ProgramHome(dir.path())), const_cast<QuietReporter&>(reporter),
                                  platform::RegionalSettings{}, {}};
    }

    // Writes a card with a date, four user fields captioned Staff No, Name, Team and Dept, and a
    // photo, then registers it as "Bench". It marks the card Active with Staff No as KeyID in the
    // card info ini. Last it creates UNIDATA, the directory PollSeconds writes its import file
    // into.
    bool addCard()
    {
        carddb::CardBuilder card;
        card.date(1, 1, 20, 5);
        for (const char* caption : {"Staff No", "Name", "Team", "Dept"})
            card.userField(QString::fromLatin1(caption), 1, 7, 20, 5);
        card.photo(QLatin1Char('a'), QStringLiteral("Face"), 30, 1, 20, 25);
        if (!card.write(dir.filePath(QStringLiteral("Cards/Bench/card.mdb"))))
            return false;
        cardstore::CardRegistration reg;
        reg.dbq = QStringLiteral(".\\Cards\\Bench\\card.mdb");
        reg.photoDirectory = QStringLiteral(".\\Cards\\Bench\\");
        if (!cardstore::CardRegistry(platform::ProgramHome(dir.path())).RegisterCard(QStringLiteral("Bench"), reg))
            return false;
        platform::ProfileFile ini(platform::ProgramHome(dir.path()).cardInfoIni());
        const QString section = cardstore::CardRegistry::CardSection(QStringLiteral("Bench"));
        return ini.writeInt(section, QStringLiteral("Active"), 1).ok()
               && ini.writeString(section, QStringLiteral("KeyID"), QStringLiteral("Staff No")).ok()
               && QDir().mkpath(dir.filePath(QStringLiteral("UNIDATA")));
    }
};

bool Check(const char* what, double value, double goal, const char* unit)
{
    const bool pass = value <= goal;
    std::printf("%-44s %9.2f %s (goal <= %g) %s\n", what, value, unit, goal, pass ? "PASS" : "FAIL");
    return pass;
}

// Seconds to take a file of lines lines in one poll; -1 on failure.
double PollSeconds(int lines)
{
    BenchHome home;
    if (!home.addCard())
        return -1;
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("\"S%1\",\"x^Name^Person %1\",\"x^Team^T%2\",\"x^Dept^D%3\"\r\n").arg(i).arg(i % 17).arg(i % 5).toUtf8();
    QFile file(home.dir.filePath(QStringLiteral("UNIDATA/import.pid")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return -1;
    file.close();
    const cardstore::CardEnv env = home.env();
    cardstore::CardState state;
    if (!cardstore::LoadCard(state, env, QStringLiteral("Bench")))
        return -1;
    exchange::UniversalInterface face(state, env);
    exchange::InterfaceGrid grid({});
    QElapsedTimer timer;
    timer.start();
    const exchange::PollResult result = face.PollImportFile(grid);
    const double seconds = timer.nsecsElapsed() / 1e9;
    cardstore::CloseCard(state, env);
    // The poll must take every line, for example all 10,000; otherwise the time is discarded as
    // -1.
    return static_cast<int>(result.taken.size()) == lines ? seconds : -1;
}

// Seconds to read and import a worksheet of rows rows; -1 on failure.
double SheetSeconds(const QString& kind, int rows)
{
    BenchHome home;
    if (!home.addCard())
        return -1;
    const QString path = home.dir.filePath(QStringLiteral("sheet.") + kind);
    const QString script = kind == QLatin1String("xls")
        ? QStringLiteral("import xlwt,sys\nb=xlwt.Workbook()\ns=b.add_sheet('S')\nfor c,h in enumerate(['Staff No','Name','Team','Dept']): s.write(0,c,h)\n"
                         "for r in range(1,%1+1):\n s.write(r,0,r); s.write(r,1,'Person %d'%r); s.write(r,2,'T%d'%(r%17)); s.write(r,3,'D%d'%(r%5))\nb.save(sys.argv[1])\n")
        : QStringLiteral("import openpyxl,sys\nb=openpyxl.Workbook()\ns=b.active\ns.append(['Staff No','Name','Team','Dept'])\n"
                         "for r in range(1,%1+1): s.append([r,'Person %d'%r,'T%d'%(r%17),'D%d'%(r%5)])\nb.save(sys.argv[1])\n");
    QProcess python;
    // script.arg(rows) fills only %1. Python's own %d formats have no digit after the percent
    // sign, so QString::arg leaves them alone. The output path reaches the script as sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script.arg(rows), path});
    // waitForFinished returns false after 120 s or when python3 did not start; that, or a non-zero
    // exit, ends with -1.
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        std::fprintf(stderr, "python3 could not write the %s file: %s\n", qPrintable(kind), python.readAllStandardError().constData());
        return -1;
    }
    const cardstore::CardEnv env = home.env();
    cardstore::CardState state;
    if (!cardstore::LoadCard(state, env, QStringLiteral("Bench")))
        return -1;
    QElapsedTimer timer;
    timer.start();
    auto sheet = exchange::ReadWorksheet(path, 0);
    if (!sheet)
        return -1;
    exchange::ExchangeRecords records(state, env);
    const exchange::SpreadsheetReport report = exchange::ImportSpreadsheetRows(records, exchange::MakePreview(sheet.value()), {});
    const double seconds = timer.nsecsElapsed() / 1e9;
    cardstore::CloseCard(state, env);
    return static_cast<int>(report.records.size()) == rows ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Line buffering makes each result line appear as soon as it is printed, even when output goes
    // to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const double small = PollSeconds(1000);
    std::printf("%-44s %9.2f s\n", "import file, 1,000 lines, one poll", small);
    const double large = PollSeconds(10000);
    // PollSeconds returns -1 on failure, so both times must be positive before the 10,000-line
    // goal is checked.
    bool pass = small > 0 && large > 0 && Check("import file, 10,000 lines, one poll", large, 20, "s");
    // Ten times the lines may take at most twelve times as long: 1.0 s and 11.5 s give a ratio of
    // 11.5, a pass. Check comes before && pass, so its line prints even after an earlier failure.
    pass = Check("time ratio 10,000 / 1,000 lines", large / small, 12, "") && pass;
    const double xls = SheetSeconds(QStringLiteral("xls"), 10000);
    // Here a failed import short-circuits past Check, so no result line is printed for it.
    pass = xls > 0 && Check(".xls worksheet, 10,000 rows imported", xls, 10, "s") && pass;
    const double xlsx = SheetSeconds(QStringLiteral("xlsx"), 10000);
    pass = xlsx > 0 && Check(".xlsx worksheet, 10,000 rows imported", xlsx, 10, "s") && pass;
    return pass ? 0 : 1;
}
