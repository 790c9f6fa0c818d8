// Kill sweeps: a test forks, and the child kills itself (SIGKILL, as kill -9
// would) just before its n-th change of the file system's names or flush of
// a file (link, rename, unlink, fsync, syncfs ... by our code, Qt or
// SQLite), so that a sweep over n meets every state a killed program can
// leave on disk.
#pragma once

namespace KillPoints {

// From now on this process dies at the n-th such call; 0 never.
void KillAt(int n);
// The calls met since the last KillAt.
int Met();

}  // namespace KillPoints
