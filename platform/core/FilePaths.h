#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Stored paths (registry values, graphic names such as "\logo.JPG") keep
// either separator. These helpers turn them into paths for this machine.

// Both '\' and '/' become the native separator of this platform.
QString ToNativePath(const QString& stored);

// dir + one separator + rest; a separator at the start of rest or the end of
// dir is not doubled. rest may use either separator.
QString JoinPath(const QString& dir, const QString& rest);

// Finds an existing file or directory whose path matches without regard to
// the case of its components (on case-sensitive file systems a stored
// "00001234.JPG" is the same file as "00001234.jpg"). An exact match wins.
// When the path does not exist, the directories that do exist are given as
// found and the rest as spelled ("INI/new.ini" for "Ini/new.ini" when only
// "INI" exists), so that a file created under that name lands in the existing
// directory; when no part differs in case, the native form of the path is
// returned unchanged.
QString FindPathIgnoringCase(const QString& path);

// Moves from onto to, replacing an existing file in one step (a reader sees
// the old file or the new one, never neither).
Result<void> ReplaceFile(const QString& from, const QString& to);

// Creates path with bytes only when nothing stands at that name: an existing
// file, directory or symbolic link (even a dangling one) makes it fail, so the
// write can never go through a link someone placed there. The bytes are on
// disk when it succeeds; on failure nothing of this write is left.
Result<void> WriteNewFile(const QString& path, const QByteArray& bytes);

} // namespace platform
