/*
 * Checks how functions are looked up by name in a shared library: a name that is there gives a
 * callable pointer, while a failure leaves the pointer null and the library unusable, with an
 * error that keeps the first missing name or names the file that would not open.
 */
#include "platform/compat/loaded_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tvk {
namespace {

TEST(LoadedLibrary, FindsFunctionsAndNamesWhatIsMissing) {
    LoadedLibrary libc("libc.so.6");
    decltype(&std::strlen) length = nullptr;
    libc.find(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("tavrik"), 6u);
    EXPECT_TRUE(libc.usable());

    // Starts non-null, so the null seen below must have been written by find.
    decltype(&std::strlen) missing = &std::strlen;
    libc.find(missing, "tvk_no_such_function");
    libc.find(length, "tvk_nor_this_one");
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(libc.usable());
    EXPECT_EQ(libc.error(), "libc.so.6 has no tvk_no_such_function");  // the first one
}

TEST(LoadedLibrary, AFileThatWillNotOpenSaysWhyAndFindsNothing) {
    LoadedLibrary none("libtvk-not-installed.so.0");
    decltype(&std::strlen) fn = &std::strlen;
    none.find(fn, "strlen");
    EXPECT_EQ(fn, nullptr);
    EXPECT_FALSE(none.usable());
    EXPECT_NE(none.error().find("libtvk-not-installed.so.0"), std::string::npos) << none.error();
}

}  // namespace
}  // namespace tvk
