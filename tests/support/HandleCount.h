// How many handles this process holds, as the platform's handle table
// reports them; a registry key left open shows up here.
#pragma once

// -1 when the platform cannot tell.
long CountOwnHandles();
