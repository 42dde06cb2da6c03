// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/PasswordDocument.h"

#include <QFile>

#include "store/Secrets.h"
#include "store/StoreError.h"
#include "store/TextRecoding.h"

namespace quillock {

PasswordDocument::PasswordDocument(const FieldCipher& cipher, const CodePage& codePage,
                                   QObject* parent)
    : QObject(parent), m_codePage(codePage), m_session(cipher) {
    m_session.SetCodePage(codePage);
    m_session.AddListener(this);
}

PasswordDocument::~PasswordDocument() {
    m_session.RemoveListener(this);
}

std::string PasswordDocument::NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void PasswordDocument::PathChanged() {
    // The session's path is the native form of the one given here; a name that does not
    // survive the round trip is kept as the user gave it.
    const std::string& native = m_session.Path();
    if (native.empty())
        m_pending = QString();
    m_path = (!m_pending.isEmpty() && NativePath(m_pending) == native)
                 ? m_pending
                 : QFile::decodeName(QByteArray::fromStdString(native));
    emit pathChanged(m_path);
}

ReadResult PasswordDocument::Open(const QString& path, const PasswordPrompt& prompt,
                                  Access access) {
    return Open(path, prompt, SealedPasswordPrompt{}, access);
}

ReadResult PasswordDocument::Open(const QString& path, const PasswordPrompt& prompt,
                                  const SealedPasswordPrompt& sealedPrompt, Access access) {
    m_pending = path;
    return m_session.Open(NativePath(path), prompt, sealedPrompt,
                          access == Access::Write ? FileSession::Access::Write
                                                  : FileSession::Access::ReadOnly);
}

void PasswordDocument::Create(const QString& path, const std::string& password,
                              const std::string& question, const std::string& answer,
                              const std::string& rootTitle, bool sealed) {
    m_pending = path;
    // The texts come in the open file's encoding; the new file takes them in its own.
    const CodePage& from = FileCodePage();
    const CodePage& to = sealed ? CodePage::Utf8() : m_codePage;
    const auto convert = [&](const std::string& text, const char* field) {
        if (const std::optional<std::string> unfit = UnfitText(text, from, to, field, "the file"))
            throw StoreError(StoreError::Code::InvalidEdit, NativePath(path), *unfit);
        std::string converted = text;
        RecodeText(converted, from, to);
        return converted;
    };
    SecretString convertedPassword(convert(password, "master password"));
    SecretString convertedAnswer(convert(answer, "hint answer"));
    m_session.Create(NativePath(path), convertedPassword.str(), convert(question, "hint question"),
                     convertedAnswer.str(), rootTitle, sealed);
}

void PasswordDocument::SetSealed(bool sealed) {
    // The texts are converted as the format changes: the views that hear of each record read it
    // in the new encoding already.
    const bool was = SealedFileText();
    SetSealedFileText(sealed);
    try {
        m_session.SetSealed(sealed);
    } catch (...) {
        SetSealedFileText(was);
        throw;
    }
}

void PasswordDocument::EditSettings(const std::function<void(FileSettings&)>& edit,
                                    const std::string& name) {
    FileSettings settings = m_session.Settings();
    edit(settings);
    m_session.Apply(Edit::SetSettings(std::move(settings)).Named(name));
}

}  // namespace quillock
