// remark's file layer asks for the working folder; inside the application's engine there is none.
export var process = { cwd: function () { return "/"; }, env: {} };
