#pragma once
// Installs the lobby in the root scene's screen factory for modes 3 and 4, makes the log-in's
// notice answer create the heart counter (CHeart::Init), and routes the shell's push
// invitations to the lobby while it is the current screen. The program calls it once at
// start, beside InstallAccountScreens.
void InstallLobbyScreens();
