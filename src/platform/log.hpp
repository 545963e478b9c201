#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Structured logging. Records go to GLib's structured log (journald when present) with the
// subsystem as log domain and a CATEGORY field. Messages are formatted by the caller and passed
// as data, never as a format string, so text from a page cannot inject conversions.
namespace jix::platform {

// `notice` is the default level of records that say what the program did: unlike debug and info,
// GLib keeps and shows it without being asked to.
enum class LogLevel { debug, info, notice, warning, error };

struct LogRecord {
  LogLevel level = LogLevel::info;
  std::string subsystem;  // the log domain, such as "com.qorvat.jix.t9qa"
  std::string category;   // such as "recovery"
  std::string message;

  friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

// Where records go. GLib allows its writer function to be set only once per process, so the seam
// for tests sits in front of GLib instead.
class LogSink {
 public:
  virtual ~LogSink() = default;
  // May be called from any thread.
  virtual void write(const LogRecord& record) = 0;
};

// The default sink: g_log_structured_array with GLIB_DOMAIN, CATEGORY, PRIORITY and MESSAGE.
// The error level is sent as G_LOG_LEVEL_CRITICAL with syslog priority 3, because GLib aborts the
// process on G_LOG_LEVEL_ERROR.
class GlibLogSink final : public LogSink {
 public:
  void write(const LogRecord& record) override;
};

// Keeps every record in memory, for tests.
class CapturingLogSink final : public LogSink {
 public:
  void write(const LogRecord& record) override;
  [[nodiscard]] std::vector<LogRecord> records() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

// Sends every record to `sink` until the guard goes away, then restores the sink that was in
// place. Nest guards in stack order only.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(LogSink& sink);
  ~ScopedLogSink();
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  LogSink* previous_;
};

// Writes one record to the current sink. Safe from any thread.
void writeLog(LogLevel level, std::string_view subsystem, std::string_view category, std::string_view message);

// A subsystem and category fixed once, for the code that logs under them.
class Logger {
 public:
  Logger(std::string subsystem, std::string category)
      : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

  void debug(std::string_view message) const { writeLog(LogLevel::debug, subsystem_, category_, message); }
  void info(std::string_view message) const { writeLog(LogLevel::info, subsystem_, category_, message); }
  void notice(std::string_view message) const { writeLog(LogLevel::notice, subsystem_, category_, message); }
  void warning(std::string_view message) const { writeLog(LogLevel::warning, subsystem_, category_, message); }
  void error(std::string_view message) const { writeLog(LogLevel::error, subsystem_, category_, message); }

  [[nodiscard]] const std::string& subsystem() const noexcept { return subsystem_; }
  [[nodiscard]] const std::string& category() const noexcept { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
};

}  // namespace jix::platform
