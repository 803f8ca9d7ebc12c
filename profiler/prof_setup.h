// The static half of a profile, built when it starts.
#pragma once

// Creates the profile's trees and reads the load file it names.
void prof_setup();
