/*
 * Drives a SANE scanner library loaded at run time. load() resolves the entry points into Api,
 * open() joins a process-wide init count, and openSource() opens a device and applies settings.
 * start() and read() then acquire a picture and convert SANE frames into a QImage. Each step fails
 * or does nothing unless the previous one succeeded; the destructor undoes them in reverse. The
 * latest failure text is kept in m_condition behind a mutex, so condition() can be read from
 * another thread while abort() sets the flag that start and read check.
 */
#include "platform/scanner/SaneManager.h"

#include <QMutexLocker>

#include <sane/sane.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

// The entry points, found in the library at run time.
struct SaneManager::Api {
    // Typed with decltype from the SANE declarations, so the casts in Resolve give exactly the
    // header's signatures.
    decltype(&::sane_init) init = nullptr;
    decltype(&::sane_exit) exit = nullptr;
    decltype(&::sane_get_devices) getDevices = nullptr;
    decltype(&::sane_open) open = nullptr;
    decltype(&::sane_close) close = nullptr;
    decltype(&::sane_get_option_descriptor) getOptionDescriptor = nullptr;
    decltype(&::sane_control_option) controlOption = nullptr;
    decltype(&::sane_get_parameters) getParameters = nullptr;
    decltype(&::sane_start) start = nullptr;
    decltype(&::sane_read) read = nullptr;
    decltype(&::sane_cancel) cancel = nullptr;
    decltype(&::sane_strstatus) strstatus = nullptr;
};

namespace {

// sane_init and sane_exit are process-wide: the first manager opened
// initialises, the last one closed exits.
QMutex initLock;
// Number of managers currently open; read and changed only while initLock is held.
int initCount = 0;

// Bytes requested per sane_read call; also the buffer reserved when the line count is unknown.
constexpr int ReadChunk = 128 * 1024;

// Stores null and returns false when the library has no such symbol.
template <class F>
bool Resolve(QLibrary& library, F& function, const char* name)
{
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

// A null pointer gives a null QString, so missing device strings do not fault.
QString Latin1(const char* text) { return text ? QString::fromLatin1(text) : QString(); }

// Ignores case and surrounding space; any other text gives nullopt, which setOption reports as
// refused.
std::optional<bool> ParseBool(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("on") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("no") || t == QLatin1String("false") || t == QLatin1String("off") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

uint16_t Sample16(const uchar* p)
{
    uint16_t v;
    // memcpy avoids an unaligned read.
    std::memcpy(&v, p, sizeof v);   // native byte order
    return v;
}

// One sample of a scan line: 8-bit, the high byte of a 16-bit one, or a bit
// (255 when set) of a 1-bit line.
uchar Sample(const uchar* line, int index, int depth)
{
    // For depth 1, index 10 reads byte 1 with mask 0x80>>2 = 0x20. For depth 16, a sample of
    // 0x1234 gives 0x12.
    switch (depth) {
    case 16:
        return static_cast<uchar>(Sample16(line + 2 * index) >> 8);
    case 1:
        return (line[index / 8] & (0x80 >> (index % 8))) ? 255 : 0;
    default:
        return line[index];
    }
}

// Bytes of one line's pixels for a frame of samplesPerPixel samples.
qint64 LineBytes(int pixels, int samplesPerPixel, int depth)
{
    // 101 RGB pixels at depth 1 make 303 bits, and (303+7)/8 = 38 bytes. The 64-bit product cannot
    // overflow for large widths.
    return (qint64(pixels) * samplesPerPixel * depth + 7) / 8;
}

} // namespace

SaneManager::SaneManager(const SaneOptions& options) : m_options(options) {}

// The device goes first, then the init count, then the library, because close() needs m_api->exit
// and unload() clears m_api.
SaneManager::~SaneManager()
{
    (void)closeSource();
    (void)close();
    (void)unload();
}

void SaneManager::setCondition(const QString& condition)
{
    QMutexLocker lock(&m_conditionLock);
    m_condition = condition;
}

QString SaneManager::condition() const
{
    QMutexLocker lock(&m_conditionLock);
    return m_condition;
}

Status SaneManager::load()
{
    if (m_api)
        return {};
    m_library.setFileNameAndVersion(m_options.library, m_options.version);
    if (!m_library.load()) {
        setCondition(m_library.errorString());
        return Fail(m_library.errorString());
    }
    auto api = std::make_unique<Api>();
    // Short-circuits at the first missing symbol; m_api is only set once all of them are found, so
    // a failed load can be retried.
    const bool all = Resolve(m_library, api->init, "sane_init") && Resolve(m_library, api->exit, "sane_exit")
        && Resolve(m_library, api->getDevices, "sane_get_devices") && Resolve(m_library, api->open, "sane_open")
        && Resolve(m_library, api->close, "sane_close")
        && Resolve(m_library, api->getOptionDescriptor, "sane_get_option_descriptor")
        && Resolve(m_library, api->controlOption, "sane_control_option")
        && Resolve(m_library, api->getParameters, "sane_get_parameters")
        && Resolve(m_library, api->start, "sane_start") && Resolve(m_library, api->read, "sane_read")
        && Resolve(m_library, api->cancel, "sane_cancel") && Resolve(m_library, api->strstatus, "sane_strstatus");
    if (!all) {
        const QString message = QStringLiteral("%1 is not a SANE library").arg(m_library.fileName());
        m_library.unload();
        setCondition(message);
        return Fail(message);
    }
    m_api = std::move(api);
    return {};
}

Status SaneManager::unload()
{
    if (!m_api)
        return {};
    m_api.reset();
    m_library.unload();   // stays loaded while another manager holds it
    return {};
}

Status SaneManager::open()
{
    if (!m_api)
        return Fail(QStringLiteral("the SANE library is not loaded"));
    if (m_open)
        return {};
    // The lock is held across init so two managers cannot both see a count of 0 and both
    // initialise. A failed init leaves the count unchanged.
    QMutexLocker lock(&initLock);
    if (initCount == 0) {
        SANE_Int version = 0;
        const SANE_Status status = m_api->init(&version, nullptr);
        if (status != SANE_STATUS_GOOD) {
            const QString message = Latin1(m_api->strstatus(status));
            setCondition(message);
            return Fail(message);
        }
    }
    ++initCount;
    m_open = true;
    return {};
}

Status SaneManager::close()
{
    if (!m_open)
        return {};
    (void)closeSource();
    QMutexLocker lock(&initLock);
    if (--initCount == 0)
        m_api->exit();
    m_open = false;
    return {};
}

Result<std::vector<ScannerDevice>> SaneManager::devices()
{
    if (!m_open)
        return Fail(QStringLiteral("the SANE library is not open"));
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for remote devices as well as local ones.
    const SANE_Status status = m_api->getDevices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        const QString message = Latin1(m_api->strstatus(status));
        setCondition(message);
        return Fail(message);
    }
    std::vector<ScannerDevice> found;
    // The list ends at a null entry; a null list gives an empty result.
    for (int i = 0; list && list[i]; ++i)
        found.push_back({Latin1(list[i]->name), Latin1(list[i]->vendor), Latin1(list[i]->model), Latin1(list[i]->type)});
    return found;
}

Status SaneManager::openSource(const QString& name, const ScanSettings& settings)
{
    if (!m_open)
        return Fail(QStringLiteral("the SANE library is not open"));
    // A device that is already open keeps its earlier settings; the new ones are not applied.
    if (m_handle)
        return {};
    SANE_Handle handle = nullptr;
    const SANE_Status status = m_api->open(name.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD || !handle) {
        setCondition(Latin1(m_api->strstatus(status)));
        return Fail(QStringLiteral("%1: %2").arg(name, condition()));
    }
    m_handle = handle;
    m_aborted = false;
    // Settings are applied in order. The first refusal closes the device again, so a failed
    // openSource leaves no device open.
    for (const auto& [option, value] : settings.options) {
        if (Status set = setOption(option, value); !set) {
            setCondition(set.error());
            (void)closeSource();
            return set;
        }
    }
    m_restart = false;
    return {};
}

Status SaneManager::setOption(const QString& name, const QString& value)
{
    // Option 0 holds the number of options, counting itself, so the search starts at 1.
    SANE_Int count = 0;
    if (m_api->controlOption(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return Fail(QStringLiteral("the device's options cannot be read"));
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = m_api->getOptionDescriptor(m_handle, i);
        if (!d || !d->name || name != Latin1(d->name))
            continue;
        // An inactive or read-only option is skipped and counts as success.
        if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
            return {};

        const QString refused = QStringLiteral("%1 = %2: the device refuses the value").arg(name, value);
        // The number of words in the option's value, at least 1. An option of 12 bytes takes 3
        // words, and each word gets the same number.
        const int words = std::max<int>(1, d->size / int(sizeof(SANE_Word)));
        std::vector<SANE_Word> numbers;
        QByteArray text;
        void* data = nullptr;
        switch (d->type) {
        case SANE_TYPE_BOOL: {
            const std::optional<bool> b = ParseBool(value);
            if (!b)
                return Fail(refused);
            numbers.assign(1, *b ? SANE_TRUE : SANE_FALSE);
            data = numbers.data();
            break;
        }
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED: {
            bool ok = false;
            const double v = value.trimmed().toDouble(&ok);
            if (!ok)
                return Fail(refused);
            // INT rounds, so "2.6" becomes 3; FIXED keeps the fraction through SANE_FIX.
            const SANE_Word w = d->type == SANE_TYPE_INT ? SANE_Word(std::lround(v)) : SANE_FIX(v);
            numbers.assign(static_cast<size_t>(words), w);
            data = numbers.data();
            break;
        }
        case SANE_TYPE_STRING: {
            QString spelled = value;
            // A case-insensitive match in the device's list replaces the value with the device's
            // own spelling; when several match, the last one wins. With no match the value is sent
            // as given.
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
                for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
                    if (Latin1(*s).compare(value, Qt::CaseInsensitive) == 0)
                        spelled = Latin1(*s);
            }
            // Cut to size-1 bytes to leave room for the terminator, then padded with zeros to at
            // least the option's size. With size 8, "Halftone" becomes "Halfton".
            text = spelled.toUtf8().left(std::max(0, d->size - 1));
            text.resize(std::max<int>(d->size, text.size() + 1), '\0');
            data = text.data();
            break;
        }
        // A button is pressed by setting it with no data.
        case SANE_TYPE_BUTTON:
            break;
        // Other types, such as groups, are accepted without being set.
        default:
            return {};
        }
        SANE_Int info = 0;
        const SANE_Status status = m_api->controlOption(m_handle, i, SANE_ACTION_SET_VALUE, data, &info);
        if (status != SANE_STATUS_GOOD)
            return Fail(QStringLiteral("%1 = %2: %3").arg(name, value, Latin1(m_api->strstatus(status))));
        return {};
    }
    // A name the device does not have is not an error.
    return {};
}

Status SaneManager::closeSource()
{
    if (!m_handle)
        return {};
    m_api->close(m_handle);
    m_handle = nullptr;
    return {};
}

Status SaneManager::enable()
{
    if (!m_handle)
        return Fail(QStringLiteral("no device is open"));
    // Clears both flags so the next read neither cancels and restarts nor reports an abort.
    m_restart = false;
    m_aborted = false;
    return {};
}

// Stops any scan in progress; the device stays open.
Status SaneManager::disable()
{
    if (m_handle)
        m_api->cancel(m_handle);
    return {};
}

TransferResult SaneManager::failed(const QString& condition)
{
    setCondition(condition);
    return {TransferResult::Outcome::Failed, {}};
}

TransferResult SaneManager::fromStatus(int status)
{
    setCondition(Latin1(m_api->strstatus(static_cast<SANE_Status>(status))));
    // Cancelled and an empty feeder count as Cancelled rather than Failed; the status text is
    // recorded either way.
    if (status == SANE_STATUS_CANCELLED || status == SANE_STATUS_NO_DOCS)
        return {TransferResult::Outcome::Cancelled, {}};
    return {TransferResult::Outcome::Failed, {}};
}

TransferResult SaneManager::start()
{
    if (!m_handle)
        return failed(QStringLiteral("no device is open"));
    // After abort(), start and read report Cancelled until enable() or openSource() clears the
    // flag.
    if (m_aborted)
        return {TransferResult::Outcome::Cancelled, {}};
    const SANE_Status status = m_api->start(m_handle);
    if (status != SANE_STATUS_GOOD)
        return fromStatus(status);
    return {TransferResult::Outcome::Done, {}};
}

TransferResult SaneManager::read()
{
    if (!m_handle)
        return failed(QStringLiteral("no device is open"));
    if (m_aborted)
        return {TransferResult::Outcome::Cancelled, {}};
    // Set after a failed or cut-short read, so the device is cancelled and started again before
    // the old picture's leftover data could be read.
    if (m_restart) {
        m_api->cancel(m_handle);
        const SANE_Status status = m_api->start(m_handle);
        if (status != SANE_STATUS_GOOD)
            return fromStatus(status);
        m_restart = false;
    }

    QImage picture;
    std::vector<SANE_Byte> chunk(ReadChunk);
    for (;;) {
        SANE_Parameters p{};
        SANE_Status status = m_api->getParameters(m_handle, &p);
        if (status != SANE_STATUS_GOOD) {
            m_restart = true;
            return fromStatus(status);
        }
        // Only RGB frames interleave three samples. The range test relies on SANE ordering its
        // frame formats as GRAY, RGB, RED, GREEN, BLUE.
        const int samples = p.format == SANE_FRAME_RGB ? 3 : 1;
        const bool known = p.format >= SANE_FRAME_GRAY && p.format <= SANE_FRAME_BLUE;
        // Requiring bytes_per_line to be at least the packed line size keeps every sample read
        // inside its line.
        if (!known || (p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line <= 0
            || p.bytes_per_line < LineBytes(p.pixels_per_line, samples, p.depth)) {
            m_restart = true;
            return failed(QStringLiteral("the device sends a picture of a kind that cannot be read"));
        }
        // Lines of -1 mean the height is unknown; the size limit is then enforced only while
        // reading.
        const qint64 expected = p.lines > 0 ? qint64(p.bytes_per_line) * p.lines : -1;
        if (expected > m_options.maxPictureBytes) {
            m_restart = true;
            return failed(QStringLiteral("the picture is too large"));
        }

        QByteArray data;
        data.reserve(expected > 0 ? expected : ReadChunk);
        for (;;) {
            SANE_Int length = 0;
            status = m_api->read(m_handle, chunk.data(), ReadChunk, &length);
            if (status != SANE_STATUS_GOOD)
                break;
            data.append(reinterpret_cast<const char*>(chunk.data()), length);
            // Checked after each chunk, so the data can exceed the limit by at most one chunk
            // before the read fails.
            if (data.size() > m_options.maxPictureBytes) {
                m_restart = true;
                return failed(QStringLiteral("the picture is too large"));
            }
        }
        // Only EOF completes a frame. Cancelled does not set m_restart, because the device has
        // already stopped.
        if (status != SANE_STATUS_EOF) {
            if (status != SANE_STATUS_CANCELLED)
                m_restart = true;
            return fromStatus(status);
        }

        // With bytes_per_line 100 and 250 bytes received, a stated 10 lines becomes 2; the partial
        // line is dropped.
        int lines = p.lines >= 0 ? p.lines : int(data.size() / p.bytes_per_line);
        lines = int(std::min<qint64>(lines, data.size() / p.bytes_per_line));
        if (lines <= 0) {
            m_restart = true;
            return failed(QStringLiteral("the device sent no picture"));
        }
        const int width = p.pixels_per_line;
        const auto line = [&](int y) { return reinterpret_cast<const uchar*>(data.constData()) + qint64(y) * p.bytes_per_line; };

        if (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB) {
            if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
                picture = QImage(width, lines, QImage::Format_Mono);
                if (!picture.isNull()) {
                    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});   // 1 is black
                    // Copies only the packed pixel bytes of each line; the device's padding is
                    // dropped.
                    for (int y = 0; y < lines; ++y)
                        std::memcpy(picture.scanLine(y), line(y), size_t((width + 7) / 8));
                }
            } else {
                picture = QImage(width, lines, samples == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
                if (!picture.isNull()) {
                    for (int y = 0; y < lines; ++y) {
                        uchar* to = picture.scanLine(y);
                        const uchar* from = line(y);
                        if (p.depth == 8) {
                            // RGB888 stores bytes in the same R,G,B order as SANE's interleaved
                            // frames, so 8-bit lines copy directly.
                            std::memcpy(to, from, size_t(width) * samples);
                        } else {
                            // Lines of 16 bits keep the high byte of each sample; 1-bit RGB lines
                            // expand each bit to 0 or 255.
                            for (int i = 0; i < width * samples; ++i)
                                to[i] = Sample(from, i, p.depth);
                        }
                    }
                }
            }
        } else {
            // One colour of a three-pass scan.
            if (picture.isNull()) {
                // picture survives across frames: the first colour frame allocates it black, and
                // the later ones must match its size.
                picture = QImage(width, lines, QImage::Format_RGB888);
                if (!picture.isNull())
                    picture.fill(Qt::black);
            } else if (picture.width() != width || picture.height() != lines) {
                m_restart = true;
                return failed(QStringLiteral("the colours of the picture differ in size"));
            }
            // RED, GREEN and BLUE follow each other in SANE's format order, giving channels 0, 1
            // and 2.
            const int channel = p.format - SANE_FRAME_RED;
            for (int y = 0; y < lines && !picture.isNull(); ++y) {
                uchar* to = picture.scanLine(y);
                const uchar* from = line(y);
                for (int x = 0; x < width; ++x)
                    to[3 * x + channel] = Sample(from, x, p.depth);
            }
        }
        // A QImage that cannot be allocated is null; this check covers every branch above.
        if (picture.isNull()) {
            m_restart = true;
            return failed(QStringLiteral("Out of memory"));
        }
        if (p.last_frame)
            break;
        // An abort that arrives during a frame is seen here, between frames, and turns into
        // Cancelled.
        status = m_aborted ? SANE_STATUS_CANCELLED : m_api->start(m_handle);
        if (status != SANE_STATUS_GOOD) {
            m_restart = true;
            return fromStatus(status);
        }
    }
    return {TransferResult::Outcome::Done, picture};
}

// The count of pictures still waiting is always 0.
Result<int> SaneManager::endTransfer()
{
    // A SANE device hands over one picture per start.
    return 0;
}

Status SaneManager::resetTransfers()
{
    // Stops any scan in progress while keeping the device open.
    if (m_handle)
        m_api->cancel(m_handle);
    return {};
}

void SaneManager::abort()
{
    // The flag is set before cancelling, so start and read report Cancelled from then on.
    m_aborted = true;
    if (m_handle)
        m_api->cancel(m_handle);
}

} // namespace platform
