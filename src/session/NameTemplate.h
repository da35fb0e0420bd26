#pragma once

#include "session/PictureFacts.h"
#include "storage/StorageError.h"

#include <QList>
#include <QString>
#include <optional>

// A naming template: text with tokens such as "{session}/{date:yyyyMMdd}_
// {counter:4}_{original}.{ext}". A "/" starts a subfolder of the session
// folder. The template is the user's, but the tokens' texts come from the
// camera ("{original}", "{camera}"), so each passes SafeFileName on its own
// (a "/" of the camera's is a "_", never a folder) and every folder name and
// the file name pass it again: no "." or ".." piece, so a name never leaves
// the session folder.
class NameTemplate {
public:
    enum class Kind {
        Text,
        Session,
        Date,
        Time,
        Counter,
        Camera,
        Serial,
        Original,
        Ext,
        Iso,
        Shutter,
        Aperture
    };
    struct Token {
        Kind kind = Kind::Text;
        QString text; // the literal text, or the token's argument
    };

    // The template, or what is wrong with it ("Unknown token {foo}").
    struct Parsed;
    static Parsed parse(const QString& text);

    // The relative path ("Studio/20270104_0001_IMG_0001.JPG"). A template
    // without "{ext}" gets the camera's extension after a dot. Fails when a
    // folder or the file name comes out empty or unusable.
    StorageResult<QString> render(const PictureFacts& facts) const;
    // The same with the extension's tokens left out: what a RAW and the JPEG
    // of one release share.
    StorageResult<QString> renderStem(const PictureFacts& facts) const;

    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_tokens.isEmpty(); }

private:
    StorageResult<QString> renderPath(const PictureFacts& facts, bool withExtension) const;

    QString m_text;
    QList<Token> m_tokens;
};

struct NameTemplate::Parsed {
    std::optional<NameTemplate> nameTemplate;
    QString error;
    bool ok() const { return nameTemplate.has_value(); }
};
