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
#ifndef NIMBREL_SHARE_UPLOAD_URL
#define NIMBREL_SHARE_UPLOAD_URL "http://" NIMBREL_MAKER_HOST "/zb_users/upload/nimbrel/upload.php"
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
#ifndef NIMBREL_UPDATE_CHECK_URL
#define NIMBREL_UPDATE_CHECK_URL "http://" NIMBREL_MAKER_HOST "/zb_users/upload/nimbrel/update.php"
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
// Where shared formulas are posted (http or https).
inline constexpr const char* ShareUploadUrl = NIMBREL_SHARE_UPLOAD_URL;
// An upload that neither sends nor receives anything for this long is given up.
inline constexpr int ShareUploadTimeoutMs = 30000;
// Attachments of a shared formula, all together.
inline constexpr long long ShareAttachmentLimitBytes = 20LL * 1024 * 1024;
// Page of the discussion group, opened in the browser.
inline constexpr const char* GroupPage = NIMBREL_GROUP_PAGE;
// Ed25519 public key of update archives: 32 raw bytes as 64 hex digits (tools/make_update_key).
// Empty: no archive verifies, so nothing is ever installed.
inline constexpr const char* UpdatePublicKey = NIMBREL_UPDATE_PUBLIC_KEY;
// Address of the update check (http or https).
inline constexpr const char* UpdateCheckUrl = NIMBREL_UPDATE_CHECK_URL;

inline constexpr const char* ProductTitle = "砚澜雨算";
inline constexpr const char* ProgramVersion = "2.15";
} // namespace AppConfig
