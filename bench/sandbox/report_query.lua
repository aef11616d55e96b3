-- POST /monetization/reports/query: 30 days by date and ad source, 20 rows, with the previous period.
local token = os.getenv("SANDBOX_TOKEN")
local from_day = os.getenv("SANDBOX_FROM")
local to_day = os.getenv("SANDBOX_TO")
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer " .. token
wrk.body = '{"groupByList":["date","network"],"metrics":["gross_revenue","fee_received","cpm"],' ..
           '"dateRange":{"from":"' .. from_day .. '","to":"' .. to_day .. '"},"dateCompare":"prev_period",' ..
           '"revenueBasis":"estimated","limit":20}'

function response(status, headers, body)
  if status ~= 200 then
    io.stderr:write("unexpected status " .. status .. "\n")
  end
end
