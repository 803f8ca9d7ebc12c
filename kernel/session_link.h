// The kernel's side of the output services: installs the record through
// which they reach the devices' sessions (kernel/session_link.cpp).
#pragma once

void dev_install_session_link();
