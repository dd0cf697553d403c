// The direction of a manual stock movement recorded in the office's
// warehouse screen: stock comes in (load) or goes out (discharge).
#pragma once

enum class WarehouseMovementDirection { load, discharge };
