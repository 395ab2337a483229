// Filled by the shop server sources.
