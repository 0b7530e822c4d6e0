/*
 * Adapts the program's scanner connection to the PhotoScanner interface that the entry screens
 * use. It holds only a reference, so the connection must outlive the adapter.
 */
#pragma once

#include "workstation/PhotoScanner.h"

namespace platform {
class ScannerConnection;
}

namespace workstation {

// PhotoScanner over the program's scanner connection.
class ConnectionScanner : public PhotoScanner {
public:
    explicit ConnectionScanner(platform::ScannerConnection& connection) : m_connection(connection) {}

    bool busy() const override;
    void acquire(capture::PhotoState& photos) override;

private:
    platform::ScannerConnection& m_connection;
};

} // namespace workstation
