#include "platform/descriptor_watch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/forms.h"

namespace plotvane {
namespace {

// A writer on another thread feeds a pipe; the headless loop wakes for each write, and returns
// once the handler, at the pipe's end, has destroyed its own watch and nothing is left to wait for.
TEST(DescriptorWatch, HeadlessLoopWaitsForItUntilItIsGone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string got;
    std::unique_ptr<TDescriptorWatch> watch;
    int wakes = 0;
    watch = std::make_unique<TDescriptorWatch>(fds[0], [&] {
        ++wakes;
        char buf[64];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) got.append(buf, std::size_t(n));
        else watch.reset();  // at the end the pipe stays readable: the watch goes
    });
    std::thread writer([&] {
        for (const char* part : {"one ", "two ", "three"}) {
            ASSERT_EQ(write(fds[1], part, std::char_traits<char>::length(part)),
                      ssize_t(std::char_traits<char>::length(part)));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(fds[1]);
    });
    Application().Run();
    writer.join();
    EXPECT_EQ(got, "one two three");
    EXPECT_FALSE(watch);
    EXPECT_GE(wakes, 2);
    EXPECT_FALSE(AnyDescriptorWatched());
    close(fds[0]);
}

// A handler may destroy another watch that is ready in the same wait: that one is not raised.
TEST(DescriptorWatch, AWatchDestroyedByAnotherHandlerIsNotRaised) {
    int a[2], b[2];
    ASSERT_EQ(pipe(a), 0);
    ASSERT_EQ(pipe(b), 0);
    ASSERT_EQ(write(a[1], "x", 1), 1);
    ASSERT_EQ(write(b[1], "x", 1), 1);
    std::unique_ptr<TDescriptorWatch> first, second;
    int raised = 0;
    first = std::make_unique<TDescriptorWatch>(a[0], [&] { ++raised, second.reset(), first.reset(); });
    second = std::make_unique<TDescriptorWatch>(b[0], [&] { ++raised, second.reset(), first.reset(); });
    EXPECT_FALSE(WaitForInput(-1, 1000));
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(AnyDescriptorWatched());
    for (int fd : {a[0], a[1], b[0], b[1]}) close(fd);
}

// Watches are told apart by themselves, not by descriptor number: two on one descriptor both
// run, and a watch a handler makes on a descriptor number that was ready runs in a later wait.
TEST(DescriptorWatch, WatchesAreRaisedByObjectNotByNumber) {
    int a[2];
    ASSERT_EQ(pipe(a), 0);
    ASSERT_EQ(write(a[1], "x", 1), 1);
    int firstRaised = 0, secondRaised = 0, laterRaised = 0;
    std::unique_ptr<TDescriptorWatch> first, second, later;
    first = std::make_unique<TDescriptorWatch>(a[0], [&] { ++firstRaised; });
    second = std::make_unique<TDescriptorWatch>(a[0], [&] { ++secondRaised; });
    EXPECT_FALSE(WaitForInput(-1, 1000));
    EXPECT_EQ(firstRaised, 1);
    EXPECT_EQ(secondRaised, 1);

    // The first handler puts a new watch in the second's place (perhaps at its address), on the
    // same descriptor.
    first.reset();
    second.reset();
    first = std::make_unique<TDescriptorWatch>(a[0], [&] {
        ++firstRaised;
        second.reset();
        later = std::make_unique<TDescriptorWatch>(a[0], [&] { ++laterRaised; });
    });
    second = std::make_unique<TDescriptorWatch>(a[0], [&] { ++secondRaised; });
    EXPECT_FALSE(WaitForInput(-1, 1000));
    EXPECT_EQ(firstRaised, 2);
    EXPECT_EQ(secondRaised, 1);
    EXPECT_EQ(laterRaised, 0);
    first.reset();
    EXPECT_FALSE(WaitForInput(-1, 1000));
    EXPECT_EQ(laterRaised, 1);
    later.reset();
    for (int fd : a) close(fd);
}

}  // namespace
}  // namespace plotvane
