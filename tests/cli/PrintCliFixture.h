#pragma once

#include "tests/cli/CliRun.h"
#include "tests/printing/PrintFixture.h"

// Printing tests that drive velkarion-cli print on the test card "Test".
class PrintCliTest : public PrintTest {
protected:
    testsupport::CliRun print(QStringList args)
    {
        args.prepend(QStringLiteral("Test"));
        args.prepend(QStringLiteral("print"));
        return testsupport::Cli(tmp, args);
    }
};
