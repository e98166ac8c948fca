#pragma once
// Installs the account screens in the root scene's screen factory: the logo as the first
// screen, the log-in screen for mode 2 and the loading screen for modes 7 to 10. The program
// calls it once at start, before the root scene is initialised.
void InstallAccountScreens();
