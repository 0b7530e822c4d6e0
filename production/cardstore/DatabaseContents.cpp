#include "cardstore/DatabaseContents.h"

#include "carddb/Schema.h"

#include <algorithm>
#include <cmath>

namespace cardstore {

QString NoFreeSerialText() { return QStringLiteral("Error - Cannot locate next free record"); }

DatabaseContents::DatabaseContents(platform::SqliteDatabase db, int bound)
    : m_db(std::move(db))
    , m_bound(bound)
{
}

platform::Result<DatabaseContents> DatabaseContents::Open(const QString& path, int userFieldCount)
{
    auto db = platform::SqliteDatabase::Open(path, {});
    if (!db)
        return platform::Fail(db.error());
    const QStringList columns = db.value().columnNames(QStringLiteral("CONTENTS"));
    if (columns.isEmpty())
        return platform::Fail(QStringLiteral("no such table: CONTENTS"));

    const int bound = std::clamp(userFieldCount, 1, carddb::MaxBoundColumns);
    QStringList wanted{QStringLiteral("QVX_SERIAL"), QStringLiteral("QVX_MODTM"), QStringLiteral("QVX_FLAGS")};
    for (int i = 1; i <= bound; ++i)
        wanted << QStringLiteral("USERINFO%1").arg(i);
    for (const QString& name : wanted) {
        if (!columns.contains(name, Qt::CaseInsensitive))
            return platform::Fail(QStringLiteral("no such column: ") + name);
    }
    return DatabaseContents(std::move(db).value(), bound);
}

platform::Status DatabaseContents::refreshSerials()
{
    const long long version = m_db.dataVersion();
    if (m_serialsLoaded && version == m_dataVersion)
        return {};
    auto stmt = m_db.prepare(QStringLiteral("SELECT [QVX_SERIAL] FROM [CONTENTS] WHERE [QVX_SERIAL] > 0 ORDER BY [QVX_SERIAL]"));
    if (!stmt)
        return platform::Fail(stmt.error());
    std::vector<long long> serials;
    for (;;) {
        auto row = stmt.value().step();
        if (!row)
            return platform::Fail(row.error());
        if (!row.value())
            break;
        const double v = stmt.value().value(0).toDouble();
        if (!std::isfinite(v) || v < 1)
            continue;
        const long long s = v > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(v);
        if (serials.empty() || serials.back() != s)   // 5.2 and 5.7 both hold serial 5
            serials.push_back(s);
    }
    m_serials = std::move(serials);
    m_serialsLoaded = true;
    m_dataVersion = version;
    return {};
}

platform::Result<long long> DatabaseContents::NextFreeSerial(long long start, long long inc)
{
    start = std::max(start, 1LL);
    inc = std::max(inc, 1LL);
    if (auto loaded = refreshSerials(); !loaded)
        return platform::Fail(loaded.error());

    const auto begin = m_serials.begin();
    const auto end = m_serials.end();
    auto at = std::lower_bound(begin, end, start);
    long long candidate = start;
    if (inc == 1) {
        // Serials are distinct whole numbers, so serials[at + k] - (start + k)
        // never decreases: binary search for the first k where they part.
        std::ptrdiff_t lo = 0;
        std::ptrdiff_t hi = end - at;
        while (lo < hi) {
            const std::ptrdiff_t mid = lo + (hi - lo) / 2;
            if (*(at + mid) == start + mid)
                lo = mid + 1;
            else
                hi = mid;
        }
        candidate = start + lo;
    } else {
        while (at != end && candidate <= MaxSerial) {
            at = std::lower_bound(at, end, candidate);
            if (at == end || *at != candidate)
                break;
            candidate += inc;
        }
    }
    if (candidate > MaxSerial)
        return platform::Fail(NoFreeSerialText());
    return candidate;
}

} // namespace cardstore
