#include "store/Secrets.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstring>

namespace quillock {

void WipeBytes(void* data, std::size_t size) noexcept {
    if (data != nullptr && size > 0)
        ::explicit_bzero(data, size);
}

void WipeString(std::string& text) noexcept {
    // Growing to the capacity reallocates nothing and makes every byte of the buffer part of
    // the string, so all of it can be overwritten.
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size());
    text.clear();
}

void WipeRecord(PasswordNode& record) noexcept {
    for (std::string* text :
         {&record.title, &record.userName, &record.password, &record.hintQuestion,
          &record.hintAnswer, &record.type, &record.notes})
        WipeString(*text);
    for (std::string& field : record.customFields)
        WipeString(field);
}

void WipeSecrets(FileSettings& settings) noexcept {
    WipeString(settings.masterPassword);
    WipeString(settings.hintQuestion);
    WipeString(settings.hintAnswer);
}

bool DisableCoreDumps() noexcept {
    const rlimit none{0, 0};
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return noCore && notDumpable;
}

}  // namespace quillock
