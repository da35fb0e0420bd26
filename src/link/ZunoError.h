#pragma once

#include <QString>
#include <optional>

// A device-link error: an integer code and a description in the domain
// "ZUNOSocket". Errors are values; nothing is thrown across the link.
struct ZunoError {
    // What produced the error, where its code alone cannot tell.
    enum class Kind {
        Reported,  // the link, the box or a caller
        TableMiss, // the brand table lacks the command's number
    };

    long code = 0;
    QString description;
    Kind kind = Kind::Reported;

    static constexpr const char* domain = "ZUNOSocket";

    static ZunoError errorWithCode(long code, const QString& description) {
        return ZunoError{code, description};
    }

    // Replies 2002 to 2004 come from a box that answered; everything else
    // means that no box could be reached.
    bool isBoxReply() const { return code >= 2002 && code <= 2004; }

    // The line shown to the user: the description, or the code when the
    // link gave none.
    QString text() const {
        return description.isEmpty() ? QStringLiteral("error %1").arg(code) : description;
    }

    // A table-driven command whose number the brand table lacks; nothing was
    // sent. Its code is the command's kept reply code, which a box reply can
    // carry too, so the kind tells them apart.
    static constexpr const char* kNotSupportedText = "Not Suppert";
    static ZunoError tableMiss(long code) {
        return ZunoError{code, QString::fromLatin1(kNotSupportedText), Kind::TableMiss};
    }
    bool isTableMiss() const { return kind == Kind::TableMiss; }

    bool operator==(const ZunoError&) const = default;
};

using OptionalError = std::optional<ZunoError>;

// Codes the link produces itself; docs/errors.md lists them with their texts.
namespace ZunoErrorCode {
inline constexpr long NoIpAddress = -100;
inline constexpr long NoResponse = -1;
inline constexpr long UnknownError = -999;
inline constexpr long BoxError = 2002;
inline constexpr long NotSupported = 2003;
inline constexpr long BoxUnknownError = 2004;
inline constexpr long ConnectionRefused = 61;
inline constexpr long HostUnreachable = 65;
inline constexpr long ConnectTimeout = 3;
inline constexpr long SilenceTimeout = -2;
inline constexpr long ConnectionBroken = -3;
inline constexpr long ReplyCutShort = -4;
inline constexpr long ReplyTooLarge = -5;
inline constexpr long NotABoxReply = -6;
// The reply's sink (a file being written) could not take the body.
inline constexpr long SinkFailed = -7;
// The exchange outlasted its overall deadline (ExchangeDeadline).
inline constexpr long DeadlinePassed = -8;
// The exchange was ended on request (ExchangeCancel).
inline constexpr long Cancelled = -9;
} // namespace ZunoErrorCode
