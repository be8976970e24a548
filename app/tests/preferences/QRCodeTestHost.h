// The test QR sign-in process (QRCodeSignInTestHost.cpp) for preferences windows under test.
#pragma once

#include "SettingWindow.h"

#include <QString>
#include <QStringList>

namespace velquin::testsupport {

// Lets `preferences` start the test sign-in process with `arguments`.
inline void useTestSignIn(SettingWindow& preferences, const QStringList& arguments = {}) {
    preferences.setQRCodeSignInProgram(QStringLiteral(VELQUIN_QRCODE_TEST_HOST), arguments);
}

}  // namespace velquin::testsupport
