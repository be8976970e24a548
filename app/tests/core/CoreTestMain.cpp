// The app initialises libcurl once before any window opens; the tests do the same.
#include <curl/curl.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    curl_global_init(0);
    const int result = RUN_ALL_TESTS();
    curl_global_cleanup();
    return result;
}
