#pragma once

#include <QString>

#include <optional>

namespace kovra::cli {

// The completion script of kovralog-cli for a shell ("bash", "zsh" or
// "fish"), made from the command table, so commands and options complete
// exactly as the tool takes them; none for another shell.
std::optional<QString> Vervollstaendigungsskript(const QString& shell);

} // namespace kovra::cli
