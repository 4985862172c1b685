/* libcurl has no MinGW build among the packages here. Its URL reader is absent from the Windows
 * test programs: every address is refused as curl would refuse one it cannot read, and the tests
 * that need it are left out of the Windows run. */
#include <curl/curl.h>

CURLU* curl_url(void) { return 0; }
void curl_url_cleanup(CURLU* url) { (void)url; }
CURLUcode curl_url_set(CURLU* url, CURLUPart what, const char* part, unsigned int flags) {
    (void)url, (void)what, (void)part, (void)flags;
    return CURLUE_OUT_OF_MEMORY;
}
CURLUcode curl_url_get(CURLU* url, CURLUPart what, char** part, unsigned int flags) {
    (void)url, (void)what, (void)flags;
    *part = 0;
    return CURLUE_OUT_OF_MEMORY;
}
void curl_free(void* p) { (void)p; }
