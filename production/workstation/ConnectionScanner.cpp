/*
 * Forwards the PhotoScanner calls to the scanner connection: busy asks the connection, and acquire
 * sends the scanner photo command over it.
 */
#include "workstation/ConnectionScanner.h"

#include "capture/ScannerRequests.h"

namespace workstation {

bool ConnectionScanner::busy() const { return m_connection.busy(); }

void ConnectionScanner::acquire(capture::PhotoState& photos) { capture::ScannerPhotoCommand(photos, m_connection); }

} // namespace workstation
