// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Zeros as many as the capacity: that reallocates nothing and overwrites every byte of the
    // buffer in one pass, the bytes past the end included. A tree's teardown wipes millions of
    // strings, so this is one fill per string rather than a fill and a wipe. The fill runs in
    // the library, out of the compiler's sight, and the barrier after it tells the compiler
    // that the bytes are read, so neither can drop it as a store to memory about to be freed.
    text.assign(text.capacity(), '\0');
    __asm__ __volatile__("" : : "r"(text.data()) : "memory");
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
