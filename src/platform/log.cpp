/*
 * Sends each log record to one process-wide sink pointer, which starts at a GLib-backed sink and
 * can be swapped for the lifetime of a ScopedLogSink guard. writeLog copies the views into a
 * LogRecord and passes it to whichever sink the atomic holds at that moment. GlibLogSink maps the
 * level to GLib flags and a syslog priority and writes four structured fields. CapturingLogSink
 * keeps copies under a mutex.
 */
#include "platform/log.hpp"

#include <array>
#include <atomic>

#include <glib.h>

namespace jix::platform {
namespace {

// A function-local static, so the sink is built on first use, before currentSink's initializer
// takes its address.
GlibLogSink& glibSink() {
  static GlibLogSink sink;
  return sink;
}

std::atomic<LogSink*>& currentSink() {
  static std::atomic<LogSink*> sink{&glibSink()};
  return sink;
}

struct GlibLevel {
  GLogLevelFlags flags;
  const char* priority;  // syslog priority, as journald expects it
};

GlibLevel glibLevel(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return {G_LOG_LEVEL_DEBUG, "7"};
    case LogLevel::info: return {G_LOG_LEVEL_INFO, "6"};
    case LogLevel::notice: return {G_LOG_LEVEL_MESSAGE, "5"};
    case LogLevel::warning: return {G_LOG_LEVEL_WARNING, "4"};
    case LogLevel::error: return {G_LOG_LEVEL_CRITICAL, "3"};
  }
  // Reached only for a value outside the enumerators, which is logged as an error.
  return {G_LOG_LEVEL_CRITICAL, "3"};
}

}  // namespace

void GlibLogSink::write(const LogRecord& record) {
  const auto level = glibLevel(record.level);
  // Length -1: GLib's default writer reads these fields as C strings, and the record's strings
  // are terminated.
  const std::array<GLogField, 4> fields{{
      {"GLIB_DOMAIN", record.subsystem.c_str(), -1},
      {"CATEGORY", record.category.c_str(), -1},
      {"PRIORITY", level.priority, -1},
      {"MESSAGE", record.message.c_str(), -1},
  }};
  g_log_structured_array(level.flags, fields.data(), fields.size());
}

void CapturingLogSink::write(const LogRecord& record) {
  const std::lock_guard lock(mutex_);
  records_.push_back(record);
}

std::vector<LogRecord> CapturingLogSink::records() const {
  const std::lock_guard lock(mutex_);
  return records_;
}

void CapturingLogSink::clear() {
  const std::lock_guard lock(mutex_);
  records_.clear();
}

// The exchange installs the new sink and returns the old one in one atomic step.
ScopedLogSink::ScopedLogSink(LogSink& sink) : previous_(currentSink().exchange(&sink)) {}

ScopedLogSink::~ScopedLogSink() { currentSink().store(previous_); }

void writeLog(LogLevel level, std::string_view subsystem, std::string_view category, std::string_view message) {
  LogRecord record{level, std::string(subsystem), std::string(category), std::string(message)};
  // The sink is loaded once per record, so a write that races a swap goes wholly to either the old
  // or the new sink.
  currentSink().load()->write(record);
}

}  // namespace jix::platform
