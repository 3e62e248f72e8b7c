// The command panel and the message window with its numbered messages.
#pragma once
#include <cstdint>

void command_panel(int16_t mode);
void message_window(int16_t mode, int16_t number);
