-- wrk script: AppRecord with a value that rises on every request, so that each
-- one is a write (record update and rank counts). BOARD names the board.
local threads = 0
function setup(thread)
  thread:set("offset", threads)
  threads = threads + 1
end

local counter = 0
function request()
  counter = counter + 1
  local value = 2000000 + counter * 16 + offset
  return wrk.format("POST", "/api?v=1&task=AppRecord&Name=" .. os.getenv("BOARD") .. "&Value=" .. value,
    {["Content-Type"] = "application/x-www-form-urlencoded", ["Cookie"] = os.getenv("COOKIE")},
    "version=bench&device=wrk&interface=Linux")
end
