/*
 * Tests that log records reach whichever sink ScopedLogSink has installed, that messages are
 * stored as literal text, that a nested scope hands writes back to the outer sink when it closes,
 * that concurrent writes are all kept, and that the GLib sink takes every level. Records are
 * compared whole, as level, subsystem, category and message, so a change to any of these fields
 * changes what the tests expect.
 */
#include "platform/log.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace jix::platform {
namespace {

TEST(Log, ScopedSinkCapturesRecordsWithSubsystemCategoryAndLevel) {
  CapturingLogSink sink;
  {
    ScopedLogSink scope(sink);
    const Logger recovery("com.qorvat.jix.t9qa", "recovery");
    recovery.info("attempt reconnect");
    recovery.warning("blocked reload");
    writeLog(LogLevel::error, "com.qorvat.jix.t9qa", "video", "result restart failed");
    // Debug is captured like the other levels, so the capturing sink applies no level filter.
    recovery.debug("detail");
  }
  // The records are read after the scope has closed, so the sink still holds what it received once
  // it is no longer installed.
  EXPECT_EQ(sink.records(), (std::vector<LogRecord>{
                                {LogLevel::info, "com.qorvat.jix.t9qa", "recovery", "attempt reconnect"},
                                {LogLevel::warning, "com.qorvat.jix.t9qa", "recovery", "blocked reload"},
                                {LogLevel::error, "com.qorvat.jix.t9qa", "video", "result restart failed"},
                                {LogLevel::debug, "com.qorvat.jix.t9qa", "recovery", "detail"},
                            }));
}

TEST(Log, MessagesAreDataNotFormats) {
  CapturingLogSink sink;
  ScopedLogSink scope(sink);
  // The conversion specifiers must come back unchanged, which shows the message is never handed to
  // a printf-style formatter.
  Logger("jix.test", "format").warning("%s%n%x");
  ASSERT_EQ(sink.records().size(), 1u);
  EXPECT_EQ(sink.records()[0].message, "%s%n%x");
}

TEST(Log, InnerScopeRestoresTheOuterSink) {
  CapturingLogSink outer;
  CapturingLogSink inner;
  ScopedLogSink outerScope(outer);
  {
    ScopedLogSink innerScope(inner);
    writeLog(LogLevel::info, "jix.test", "scope", "inner");
  }
  writeLog(LogLevel::info, "jix.test", "scope", "outer");
  // Each sink holds exactly one record: the inner write went only to the inner sink, and the later
  // write went back to the outer one.
  ASSERT_EQ(inner.records().size(), 1u);
  ASSERT_EQ(outer.records().size(), 1u);
  EXPECT_EQ(outer.records()[0].message, "outer");
}

TEST(Log, RecordsFromManyThreadsAreAllKept) {
  CapturingLogSink sink;
  ScopedLogSink scope(sink);
  {
    // std::jthread joins in its destructor, so all 4 × 100 = 400 writes finish at the closing
    // brace before the count is read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([] {
        for (int i = 0; i < 100; ++i) writeLog(LogLevel::debug, "jix.test", "threads", "tick");
      });
    }
  }
  EXPECT_EQ(sink.records().size(), 400u);
}

TEST(Log, GlibSinkAcceptsEveryLevelWithoutAborting) {
  // Debug and info are filtered by GLib unless G_MESSAGES_DEBUG asks for them; warning and error
  // go to standard error. An error record must not end the process as G_LOG_LEVEL_ERROR would.
  GlibLogSink sink;
  for (const auto level : {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::warning, LogLevel::error}) {
    sink.write({level, "jix.test", "glib", "glib sink %s check"});
  }
  // Only survival is checked here: the test passes if no level aborts the process, and the output
  // is not inspected.
  SUCCEED();
}

}  // namespace
}  // namespace jix::platform
