// Keeps the game library non-empty while game folders are still being filled.
