-- GET a list endpoint with the bearer token (path given on the command line).
wrk.method = "GET"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("SANDBOX_TOKEN")

function response(status, headers, body)
  if status ~= 200 then
    io.stderr:write("unexpected status " .. status .. "\n")
  end
end
