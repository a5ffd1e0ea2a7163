/*
 * Asks libcurl and OpenSSL for their version strings at run time; a missing libcurl version is
 * given as "unknown".
 */
#include "update/update_library_versions.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

namespace vistrel {

std::vector<LibraryVersion> updateLibraryVersions() {
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    return {
        {"libcurl", curl && curl->version ? curl->version : "unknown"},
        {"OpenSSL", OpenSSL_version(OPENSSL_VERSION_STRING)},
    };
}

} // namespace vistrel
