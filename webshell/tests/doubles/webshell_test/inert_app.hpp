#pragma once
// An App for tests of code that needs one but no desktop: no windows, no arguments, events and URLs
// dropped, quit ignored. Tests hand it the managed state the code under test reads.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "webshell/app.hpp"

namespace webshell_test {

class InertApp : public webshell::App {
  public:
    std::shared_ptr<webshell::Window> window(std::string_view) const override { return nullptr; }
    void emit(std::string_view, const webshell::Json&) override {}
    webshell::Status open_url(std::string_view) override { return webshell::ok(); }
    const std::vector<std::string>& args() const override { return args_; }
    const webshell::AppIdentity& identity() const override { return identity_; }
    bool automation() const override { return false; }
    void quit() override {}

    // Makes `state` what state<T>() answers, as the builder's managed state does.
    template <class T>
    void manage(std::shared_ptr<T> state) {
        states_[std::type_index(typeid(T))] = std::move(state);
    }

  private:
    std::vector<std::string> args_;
    webshell::AppIdentity identity_;
};

}  // namespace webshell_test
