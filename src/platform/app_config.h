#pragma once

// Implementation settings of the product. Each value can be overridden at build time
// (-DNIMBREL_<NAME>=...) without touching the code that uses it.

#ifndef NIMBREL_DATABASE_PASS_PHRASE
#define NIMBREL_DATABASE_PASS_PHRASE "数据守护KXWMTHNVEJ7天地人R83Ll7249856R"
#endif
#ifndef NIMBREL_MAKER_WEB_ADDRESS
#define NIMBREL_MAKER_WEB_ADDRESS "www.larkmoor.cn"
#endif
#ifndef NIMBREL_MAKER_HOST
#define NIMBREL_MAKER_HOST "www.larkmoor.cn"
#endif
#ifndef NIMBREL_GROUP_PAGE
#define NIMBREL_GROUP_PAGE "https://www.larkmoor.cn/group"
#endif
#ifndef NIMBREL_MAKER_WEB_SITE
#define NIMBREL_MAKER_WEB_SITE "https://www.larkmoor.cn/"
#endif
#ifndef NIMBREL_UPDATE_PUBLIC_KEY
#define NIMBREL_UPDATE_PUBLIC_KEY ""
#endif

namespace AppConfig {
// Key of the built-in formula database (SQLCipher, PRAGMA key).
inline constexpr const char* DatabasePassPhrase = NIMBREL_DATABASE_PASS_PHRASE;
// Shown in the title bar and written into data file headers.
inline constexpr const char* MakerWebAddress = NIMBREL_MAKER_WEB_ADDRESS;
// The maker's web site behind the About box's link.
inline constexpr const char* MakerWebSite = NIMBREL_MAKER_WEB_SITE;
// Server for formula sharing and updates.
inline constexpr const char* MakerHost = NIMBREL_MAKER_HOST;
// Page of the discussion group, opened in the browser.
inline constexpr const char* GroupPage = NIMBREL_GROUP_PAGE;
// PEM public key that signs update archives; empty disables updates.
inline constexpr const char* UpdatePublicKey = NIMBREL_UPDATE_PUBLIC_KEY;

inline constexpr const char* ProductTitle = "砚澜雨算";
inline constexpr const char* ProgramVersion = "2.15";
} // namespace AppConfig
