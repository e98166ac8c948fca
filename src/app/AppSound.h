#pragma once
// What the application shell does with sound: a screen change stops everything; the
// background pauses music and effects and the foreground resumes them.
void StopAllSounds();
void PauseAllSounds();
void ResumeAllSounds();
