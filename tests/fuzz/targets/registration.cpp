// The registration channel as a peer's bytes reach it: the frames that both
// ends read off a connection, the input after its first byte arriving in
// pieces of the size that byte chooses; and the whole input as the token a
// program is given on its command line.

#include "platform/ipc/Registration.h"
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>

ZOTA_FUZZ_TARGET(registration)
{
    const QString argument = QString::fromUtf8(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    uint32_t token = 0;
    if (platform::parseToken(argument, token))
        fuzz::check(platform::tokenText(token).compare(argument, Qt::CaseInsensitive) == 0, "a token is its eight digits");

    if (data.empty())
        return;
    const size_t piece = data[0] % 64 + 1;
    platform::RegistrationFrameReader reader;
    for (size_t at = 1; at < data.size();) {
        const size_t size = std::min(piece, data.size() - at);
        reader.append(QByteArray(reinterpret_cast<const char*>(data.data() + at), static_cast<qsizetype>(size)));
        at += size;
        for (;;) {
            platform::RegistrationMessage frame;
            const auto take = reader.next(frame);
            if (take == platform::RegistrationFrameReader::Take::NeedMore)
                break;
            // The connection is closed: nothing after it is read.
            if (take == platform::RegistrationFrameReader::Take::Bad)
                return;
            // What one end sends, the other reads as it was sent.
            const QByteArray text = frame.Text.toUtf8();
            if (static_cast<uint32_t>(text.size()) > platform::MaxTitleBytes)
                continue;
            platform::RegistrationFrameReader echo;
            echo.append(platform::registrationFrame(frame.Code, frame.Value, frame.Text));
            platform::RegistrationMessage back;
            fuzz::check(echo.next(back) == platform::RegistrationFrameReader::Take::Frame && back.Code == frame.Code
                            && back.Value == frame.Value && back.Text == frame.Text,
                        "a frame written is read back whole");
        }
    }
}
