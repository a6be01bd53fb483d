// Placeholder demo until the engine's front door exists: reads a JSON text and
// writes it back in compact form.
#include <iostream>

#include "platform/json_reader.h"
#include "platform/json_writer.h"

int main() {
  const char* text = R"({"principal": "Agent::\"a1\"", "action": "Action::\"read\"", "n": [1, 2.5, -3]})";
  auto value = halvern::json::parse(text);
  if (!value) {
    std::cerr << value.error().to_string() << "\n";
    return 1;
  }
  std::cout << halvern::json::to_string(*value) << "\n";
  return 0;
}
