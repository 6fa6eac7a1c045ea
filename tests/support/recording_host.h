// The headless host with a record of what the engine showed, for the tests and benchmarks that
// read it: the console output (all of it, and what came since the last TakeOutput), the error
// boxes, the status messages and the requests served. The host itself keeps none of it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/console/headless_host.h"

class RecordingHost : public HeadlessHost {
 public:
  // UTF-8 text the engine wrote to its console since the last call.
  std::string TakeOutput() {
    std::string out;
    out.swap(pending_output_);
    return out;
  }
  const std::string& all_output() const { return all_output_; }
  // Error boxes (UTF-8), in the order they were shown.
  const std::vector<std::string>& error_boxes() const { return error_boxes_; }
  // Status-bar messages (UTF-8) taken from the engine, the empty ones that clear it included.
  const std::vector<std::string>& status_messages() const { return status_messages_; }
  // Requests served (codes), in order, and their arguments 0 to 2 as they were when served.
  const std::vector<uint16_t>& requests() const { return requests_; }
  const std::vector<std::array<uintptr_t, 3>>& request_arguments() const {
    return request_arguments_;
  }

 protected:
  void OutputShown(const std::string& text) override {
    pending_output_ += text;
    all_output_ += text;
    HeadlessHost::OutputShown(text);
  }
  void ErrorBoxShown(const std::string& text) override {
    error_boxes_.push_back(text);
    HeadlessHost::ErrorBoxShown(text);
  }
  void StatusShown(const std::string& text) override {
    status_messages_.push_back(text);
    HeadlessHost::StatusShown(text);
  }
  void RequestRaised(uint16_t code, const std::array<uintptr_t, 3>& arguments) override {
    requests_.push_back(code);
    request_arguments_.push_back(arguments);
  }

 private:
  std::string pending_output_;
  std::string all_output_;
  std::vector<std::string> error_boxes_;
  std::vector<std::string> status_messages_;
  std::vector<uint16_t> requests_;
  std::vector<std::array<uintptr_t, 3>> request_arguments_;
};
